/*
 * Each push stores the item in its ring buffer and submits a block to the notification queue; that
 * block later copies the listeners registered for the type under `lock_` and calls them outside
 * it. Listeners live in a map from content type to a list. On request, chosen frames are copied
 * from the ring buffers into identifier-keyed caches. Read document pictures sit in a separate map
 * with its own mutex, so shutdown() releases `lock_` before clearing them.
 */
#include "services/system/KavriDataCenter.hpp"

#include <algorithm>
#include <cstdio>

#include "basics/AppLog.hpp"

namespace kavri {

const char* toString(KavriDataCenterContentType type) {
    switch (type) {
        case KavriDataCenterContentType::Image: return "Image";
        case KavriDataCenterContentType::Plane: return "Plane";
        case KavriDataCenterContentType::ZoomImage: return "ZoomImage";
    }
    // Reached only for a value outside the three enumerators, which is then named as an image.
    return "Image";
}

KavriDataCenter::KavriDataCenter()
    : notificatioQueue_(std::make_shared<platform::DispatchQueue>("DataCenterNotifications")) {}

KavriDataCenter::~KavriDataCenter() {
    LockGuard guard(lock_);
    listeners_.clear();
}

std::string KavriDataCenter::description() const {
    char text[64];
    std::snprintf(text, sizeof text, "<KavriDataCenter: %p>", static_cast<const void*>(this));
    return text;
}

void KavriDataCenter::addListener(ContentType forType, const std::shared_ptr<KavriDataCenterListener>& listener) {
    if (!listener) return;
    LockGuard guard(lock_);
    auto& list = listeners_[forType];
    // Comparison is by pointer, so one object registered twice for a type is kept once, while
    // registrations for different types are all kept.
    if (std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

void KavriDataCenter::removeListener(const std::shared_ptr<KavriDataCenterListener>& listenerToRemove) {
    LockGuard guard(lock_);
    for (auto& [type, list] : listeners_) {
        // Searching from the back erases the most recent matching entry in each type's list;
        // `std::next(found).base()` turns the reverse iterator into the forward iterator of that
        // same element.
        auto found = std::find(list.rbegin(), list.rend(), listenerToRemove);
        if (found != list.rend()) list.erase(std::next(found).base());
    }
}

void KavriDataCenter::scheduleDelivery(ContentType type, std::shared_ptr<platform::Object> content) {
    // The block keeps the store alive until its delivery has run.
    notificatioQueue_->async(
        [self = shared_from_this(), type, content = std::move(content)] { self->notify(type, content); });
}

void KavriDataCenter::notify(ContentType forType, const std::shared_ptr<platform::Object>& content) {
    // The log component is this object's address text, so each store's log level is looked up on
    // its own.
    const auto component = description();
    if (AppLog::effectiveLevel(component) == AppLog::Level::Debug) AppLog::debug(component, toString(forType));
    std::vector<std::shared_ptr<KavriDataCenterListener>> copy;
    {
        LockGuard guard(lock_);
        auto found = listeners_.find(forType);
        // The list is copied under the lock and walked after it is released, so a listener that
        // adds or removes listeners during its call changes only later deliveries.
        if (found != listeners_.end()) copy = found->second;
    }
    for (const auto& listener : copy) listener->notify(forType, content);
}

void KavriDataCenter::pushNewImage(const std::shared_ptr<KavriImage>& image) {
    images_.put(image);
    scheduleDelivery(ContentType::Image, image);
}

void KavriDataCenter::pushNewImage(const std::shared_ptr<KavriZoomImage>& zoomImage) {
    zoomImages_.put(zoomImage);
    scheduleDelivery(ContentType::ZoomImage, zoomImage);
}

void KavriDataCenter::pushNewPlane(const std::shared_ptr<KavriImage>& image) {
    planes_.put(image);
    scheduleDelivery(ContentType::Plane, image);
}

std::shared_ptr<KavriImage> KavriDataCenter::getLastImage() const {
    return images_.getLast();
}
std::shared_ptr<KavriZoomImage> KavriDataCenter::getLastZoomImage() const {
    return zoomImages_.getLast();
}
std::shared_ptr<KavriImage> KavriDataCenter::getLastPlane() const {
    return planes_.getLast();
}

std::shared_ptr<KavriImage> KavriDataCenter::keepLastImageInCache() {
    auto image = images_.getLast();
    if (image) imageCache_.put(image);
    return image;
}

std::shared_ptr<KavriImage> KavriDataCenter::keepLastPlaneInCache() {
    auto plane = planes_.getLast();
    if (plane) planeCache_.put(plane);
    return plane;
}

std::shared_ptr<KavriImage> KavriDataCenter::getImageFromCache(uint64_t identifier) const {
    return imageCache_.get(identifier);
}
std::shared_ptr<KavriImage> KavriDataCenter::getPlaneFromCache(uint64_t identifier) const {
    return planeCache_.get(identifier);
}
void KavriDataCenter::clearImageCache() {
    imageCache_.clear();
}
void KavriDataCenter::clearZoomImageCache() {
    zoomImageCache_.clear();
}
void KavriDataCenter::clearPlaneCache() {
    planeCache_.clear();
}
void KavriDataCenter::clearImageCacheExceptOne(uint64_t identifier) {
    imageCache_.removeAllExceptOne(identifier);
}
void KavriDataCenter::clearPlaneCacheExceptOne(uint64_t identifier) {
    planeCache_.removeAllExceptOne(identifier);
}

void KavriDataCenter::shutdown() {
    {
        LockGuard guard(lock_);
        images_.clear();
        planes_.clear();
        zoomImages_.clear();
        imageCache_.clear();
        planeCache_.clear();
        zoomImageCache_.clear();
        listeners_.clear();
    }
    // Called after `lock_` is released, since the document map has its own mutex and the shown
    // code never holds both at once.
    clearDocumentImages();
}

void KavriDataCenter::clearDocumentImages() {
    platform::MutexLock guard(documentImagesMutex_);
    documentImages_.clear();
}

void KavriDataCenter::setDocumentImage(SessionState state, std::shared_ptr<DocumentImageReference> reference) {
    platform::MutexLock guard(documentImagesMutex_);
    // A second picture for the same state replaces the first.
    documentImages_[state] = std::move(reference);
}

std::shared_ptr<DocumentImageReference> KavriDataCenter::documentImage(SessionState state) const {
    platform::MutexLock guard(documentImagesMutex_);
    const auto entry = documentImages_.find(state);
    // A shared reference is returned, so the caller keeps the picture even if it is replaced or
    // cleared afterwards.
    return entry == documentImages_.end() ? nullptr : entry->second;
}

}  // namespace kavri
