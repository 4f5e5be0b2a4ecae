#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basics/KavriImage.hpp"
#include "basics/KavriImageCache.hpp"
#include "basics/KavriRingBuffer.hpp"
#include "basics/Lock.hpp"
#include "networking/websockets/core/SessionState.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/Mutex.hpp"
#include "platform/media/Bitmap.hpp"
#include "store/DocumentImageReference.hpp"

namespace kavri {

/// The result of one vendor face-liveness session: the face scan (Base64), the audit images and
/// the bytes of the first audit image.
class KavriZoomImage : public platform::Object {
public:
    KavriZoomImage(std::optional<std::string> base64, std::vector<platform::BitmapPtr> images,
                   std::optional<std::vector<uint8_t>> firstImage)
        : base64(std::move(base64)), images(std::move(images)), firstImage(std::move(firstImage)) {}

    const std::optional<std::string> base64;
    const std::vector<platform::BitmapPtr> images;
    const std::optional<std::vector<uint8_t>> firstImage;
};

/// The kinds of content the frame store keeps and delivers.
enum class KavriDataCenterContentType { Image, Plane, ZoomImage };
const char* toString(KavriDataCenterContentType type);

/// Told of every new item of the types it registered for, on the queue "DataCenterNotifications",
/// one item at a time in push order. `content` is a KavriImage for Image and Plane and a
/// KavriZoomImage for ZoomImage.
class KavriDataCenterListener {
public:
    virtual ~KavriDataCenterListener() = default;
    virtual void notify(KavriDataCenterContentType contentType, const std::shared_ptr<platform::Object>& content) = 0;
};

/// Where captured frames meet the services that consume them: the newest ten full-colour images,
/// grayscale planes and face-scan results in ring buffers, chosen frames in caches by identifier,
/// and delivery of every pushed item to the registered listeners.
///
/// A push only stores a reference and submits one delivery block; it never waits for listeners.
/// `lock` guards the listener table only and is never held while a listener runs, so a listener
/// may add or remove listeners (itself included) from inside its notification. Lock order:
/// shutdown() takes `lock`, then each buffer's and cache's own lock.
class KavriDataCenter : public platform::Object, public std::enable_shared_from_this<KavriDataCenter> {
public:
    using ContentType = KavriDataCenterContentType;

    /// Always owned by a std::shared_ptr (deliveries hold it while they run).
    KavriDataCenter();
    ~KavriDataCenter() override;

    /// Adds the listener for `type` unless that very object is already registered for it.
    void addListener(ContentType forType, const std::shared_ptr<KavriDataCenterListener>& listener);
    /// Removes the listener from every type.
    void removeListener(const std::shared_ptr<KavriDataCenterListener>& listenerToRemove);

    void pushNewImage(const std::shared_ptr<KavriImage>& image);
    void pushNewImage(const std::shared_ptr<KavriZoomImage>& zoomImage);
    void pushNewPlane(const std::shared_ptr<KavriImage>& image);

    std::shared_ptr<KavriImage> getLastImage() const;
    std::shared_ptr<KavriZoomImage> getLastZoomImage() const;
    std::shared_ptr<KavriImage> getLastPlane() const;

    /// Caches the newest image (plane) and returns it; nothing and no change when there is none.
    std::shared_ptr<KavriImage> keepLastImageInCache();
    std::shared_ptr<KavriImage> keepLastPlaneInCache();
    std::shared_ptr<KavriImage> getImageFromCache(uint64_t identifier) const;
    std::shared_ptr<KavriImage> getPlaneFromCache(uint64_t identifier) const;
    void clearImageCache();
    void clearZoomImageCache();
    void clearPlaneCache();
    void clearImageCacheExceptOne(uint64_t identifier);
    void clearPlaneCacheExceptOne(uint64_t identifier);

    /// The document picture a reading step sent, by its session state (FRONT_OCR, BACK_OCR): the
    /// full frame with the document's corners in that frame's pixels (empty corners for a whole
    /// frame). The face-document step sends the front one.
    void setDocumentImage(SessionState state, std::shared_ptr<DocumentImageReference> reference);
    /// None when that step sent nothing in this session.
    std::shared_ptr<DocumentImageReference> documentImage(SessionState state) const;
    /// Forgets every read document picture (at each start and end of a session).
    void clearDocumentImages();

    /// Ends a session: empties the ring buffers (the face-scan results and the read document
    /// pictures included, so that a later session can never send an earlier user's), the caches and the listener table.
    /// Deliveries already submitted still run and find no listener. The store stays usable.
    void shutdown();

    /// The object's description, the component of its log lines.
    std::string description() const;

    /// Cached entries, for diagnostics and tests.
    size_t imageCacheCount() const { return imageCache_.count(); }
    size_t planeCacheCount() const { return planeCache_.count(); }

private:
    void scheduleDelivery(ContentType type, std::shared_ptr<platform::Object> content);
    void notify(ContentType forType, const std::shared_ptr<platform::Object>& content);

    std::map<ContentType, std::vector<std::shared_ptr<KavriDataCenterListener>>> listeners_ GUARDED_BY(lock_);
    mutable Lock lock_;
    // Shared with the delivery blocks, which may outlive the store.
    std::shared_ptr<platform::DispatchQueue> notificatioQueue_;
    KavriRingBuffer<KavriImage> images_{10};
    KavriRingBuffer<KavriImage> planes_{10};
    KavriRingBuffer<KavriZoomImage> zoomImages_{10};
    KavriImageCache imageCache_{50};
    KavriImageCache planeCache_{50};
    KavriImageCache zoomImageCache_{50};
    mutable platform::Mutex documentImagesMutex_;  // a leaf: nothing is called while it is held
    std::map<SessionState, std::shared_ptr<DocumentImageReference>> documentImages_ GUARDED_BY(documentImagesMutex_);
};

}  // namespace kavri
