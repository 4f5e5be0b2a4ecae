/*
 * Sends camera frames to the server for document segmentation and keeps, for each side, the frame
 * whose reply found corners. In automatic mode the data center reports each new image; frameIntake
 * rate-limits these, and processNextImage scales, encodes and sends each one while recording its
 * request in results. In manual mode, which the configuration selects, takePicture listens for one
 * frame, and that frame waits for keepPicture or retakePicture. processResult matches a reply to
 * its record by request ID; a reply with corners stops the service, and keepDocumentImage stores
 * the frame for the current side. dataMutex_ guards the kept images, the last result and the
 * manual picture, and lock serializes stop, reset and notifications.
 */
#include "services/KavriSegmentationService.hpp"

#include "basics/AppLog.hpp"
#include "basics/ExtLog.hpp"
#include "basics/KavriImageProcessor.hpp"
#include "kavri/KavriSDK.hpp"
#include "networking/websockets/SegmentationRequest.hpp"
#include "networking/websockets/SegmentationResponse.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "platform/dispatch/Clock.hpp"
#include "services/DocumentPicture.hpp"
#include "store/KavriCachedDataProvider.hpp"

namespace kavri {

KavriSegmentationService::KavriSegmentationService(std::shared_ptr<RequestSender> sender,
                                                   std::shared_ptr<KavriDataCenter> dataCenter,
                                                   std::shared_ptr<KavriCaptureServiceProtocol> captureService)
    : KavriServiceBase(std::move(sender)),
      dataCenter(std::move(dataCenter)),
      captureService(std::move(captureService)) {}

std::string KavriSegmentationService::name() const {
    return "SegmentationService";
}

std::vector<Command> KavriSegmentationService::resultCommands() const {
    return {Command::SEGMENTATION};
}

std::vector<SessionState> KavriSegmentationService::launchStates() const {
    return {SessionState::FRONT_SEGMENTATION, SessionState::BACK_SEGMENTATION};
}

void KavriSegmentationService::start(SessionState state) {
    // The mode follows the configuration at every call, also while running.
    shouldOCRSelectByUser_ = KavriSDK::shared().config().shouldOCRSelectByUser;
    // When the service is already started, a second start only refreshes the mode read above.
    if (!ifNotStarted()) return;
    // Clears any manual picture left from an earlier run.
    setLastImage(nullptr);
    isTakingPictureManually_ = false;
    KavriServiceBase::start(state);
    if (captureService) {
        captureService->switchMode(ImageResolutionMode::video);
        captureService->forceFocusCheck();
        captureService->unfreeze();
        captureService->switchToRearCamera();
    }
    startProcessing();
}

void KavriSegmentationService::proceed() {
    startProcessing();
}

void KavriSegmentationService::startProcessing() {
    // Restarts the intake's interval from now.
    intake_.setLastTimestamp(platform::wallClockMillis());
    // Manual mode adds no listener here; takePicture adds one for a single frame.
    if (!shouldOCRSelectByUser_) dataCenter->addListener(KavriDataCenterContentType::Image, shared_from_this());
    logger.start();
    changeOwnStateTo(ServiceState::RUNNING);
}

void KavriSegmentationService::stop() {
    lock.syncronize([this] { stopLocked(); });
}

void KavriSegmentationService::stopLocked() {
    // Once the listener is removed, frames no longer reach frameIntake.
    dataCenter->removeListener(shared_from_this());
    logger.stop();
    KavriServiceBase::stop();
}

void KavriSegmentationService::reset() {
    lock.syncronize([this] {
        setLastImage(nullptr);
        isTakingPictureManually_ = false;
        // Falls back to automatic mode until the next start reads the configuration again.
        shouldOCRSelectByUser_ = false;
        logger.stop();
        KavriServiceBase::reset();
    });
}

void KavriSegmentationService::notify(KavriDataCenterContentType, const std::shared_ptr<platform::Object>&) {
    // Runs under the same lock as stop and reset, so no frame is taken in while the service is
    // torn down.
    lock.syncronize([this] { frameIntake(); });
}

void KavriSegmentationService::frameIntake() {
    if (getOwnState() != ServiceState::RUNNING) return;
    intake_.executeWithInterval([this] {
        // Takes the newest image from the data center's cache; processResult can later look it up
        // there by its identifier.
        auto image = dataCenter->keepLastImageInCache();
        if (!image) {
            AppLog::warn(name(), "Not image input. Ignoring.");
            return;
        }
        if (shouldOCRSelectByUser_) {
            // Manual mode takes one frame per takePicture. The listener goes after the first
            // image, and that image is kept only when a picture was asked for.
            dataCenter->removeListener(shared_from_this());
            if (isTakingPictureManually_) {
                setLastImage(image);
                changeOwnStateTo(ServiceState::WAITING_FOR_INPUT);
            }
            return;
        }
        // Automatic mode sends the image only when the plane cache also yields a value.
        if (dataCenter->keepLastPlaneInCache()) {
            processNextImage(image);
        } else {
            AppLog::warn(name(), "Not consistent input. Ignoring.");
        }
    });
}

void KavriSegmentationService::processNextImage(const std::shared_ptr<KavriImage>& image) {
    const int width = image->width();
    const int height = image->height();
    const auto target = DocumentPicture::targetSize(width, height, ASPECT);
    // Without a target size the frame is skipped and no request is made.
    if (!target) return;
    auto picture =
        KavriImageProcessor::shared().process(*KavriImageProcessor::OrderBuilder(image).scaleToSize(*target).build());
    if (!picture) return;
    auto bytes = DocumentPicture::jpeg(picture, QUALITY);
    const auto byteCount = bytes.size();

    const int64_t requestID = RequestFactory::nextRequestID();
    auto request = std::make_shared<SegmentationRequest>(requestID, RequestFactory::sessionKey(), sessionState(), true,
                                                         true, std::move(bytes));
    const int imageWidth = static_cast<int>(target->width);
    const int imageHeight = static_cast<int>(target->height);
    // The record keeps both sizes so that corners in sent-picture pixels can later be scaled to
    // the frame. Example: 1920×1080 sent as 960×540 gives a factor of 2.
    results.put(std::make_shared<SegmentationResultData>(requestID, image->identifier(), width, height, imageWidth,
                                                         imageHeight));
    AppLog::info(name(),
                 DocumentPicture::sendingLine(byteCount, std::to_string(imageWidth), std::to_string(imageHeight)));
    KavriCachedDataProvider::shared().setLastSendingImage(std::make_shared<LastSendingImage>(image, nullptr, nullptr));
    sender->send(request);
    logger.log(byteCount);
}

// Scans every slot and keeps the last match, so a duplicate ID resolves to the later slot; returns
// none when no slot matches.
std::shared_ptr<SegmentationResultData> KavriSegmentationService::recordFor(int64_t requestID) const {
    std::shared_ptr<SegmentationResultData> match;
    for (int slot = 0; slot < results.size(); ++slot) {
        auto record = results.get(slot);
        if (record && record->requestID == requestID) match = record;
    }
    return match;
}

void KavriSegmentationService::processResult(const DecodedFrame& data) {
    const SegmentationResponse response(data);
    auto record = recordFor(response.id);
    if (!record) return;  // a reply to a request forgotten or never made

    const auto& corners = response.data->corners;
    if (response.hasDataMap() && corners && !corners->isEmpty()) {
        AppLog::info(name(), "Valid response received");
        // Stopping the service and purging the sender's queue keep further frames from going out
        // once a document is found.
        stop();
        sender->purgeQueue();
        record->corners = corners;
        auto frame = lastImage();
        // Automatic mode keeps no last image, so the frame comes from the cache under the
        // identifier recorded with the request.
        if (!frame) frame = dataCenter->getImageFromCache(record->originalImageID);
        if (frame) {
            keepDocumentImage(frame, record);
        } else {
            AppLog::warn(name(),
                         "Suspicious situation - image used for successfull segmentation could not be found again");
            ExtLog::remember(name(), "Image used for segmentation could not be found again", ExternalLogLevel::warning);
            platform::MutexLock guard(dataMutex_);
            // Without a frame the result is cleared, so result() returns none even though the
            // reply was valid.
            result_ = nullptr;
        }
        // Every other cached image and plane is dropped; only the segmented one stays.
        dataCenter->clearImageCacheExceptOne(record->originalImageID);
        dataCenter->clearPlaneCacheExceptOne(record->originalImageID);
        results.clear();
        return;
    }

    // No document in that picture. Automatic mode simply goes on streaming; a picture the user
    // chose is kept for its side without corners and asked about once more.
    if (!shouldOCRSelectByUser_) return;
    auto frame = lastImage();
    if (!frame) frame = dataCenter->getLastImage();
    if (!frame) return;
    keepDocumentImage(frame, record);
    processNextImage(frame);
}

void KavriSegmentationService::keepDocumentImage(const std::shared_ptr<KavriImage>& frame,
                                                 const std::shared_ptr<SegmentationResultData>& record) {
    auto reference =
        std::make_shared<DocumentImageReference>(frame, record->corners, record->imageWidth, record->imageHeight);
    // Keyed by the current session state, so a later success for the same side replaces the
    // earlier reference.
    const auto side = sessionState();
    platform::MutexLock guard(dataMutex_);
    result_ = record;
    documentImages_[side] = std::move(reference);
}

void KavriSegmentationService::setDocumentImage(SessionState side, std::shared_ptr<DocumentImageReference> reference) {
    platform::MutexLock guard(dataMutex_);
    documentImages_[side] = std::move(reference);
}

void KavriSegmentationService::clearDocumentImages() {
    platform::MutexLock guard(dataMutex_);
    // Drops both sides and the last result together.
    documentImages_.clear();
    result_ = nullptr;
}

void KavriSegmentationService::takePicture() {
    // The exchange ignores a second tap until retakePicture or a new start clears the flag.
    if (isTakingPictureManually_.exchange(true)) return;
    dataCenter->addListener(KavriDataCenterContentType::Image, shared_from_this());
    // With the still controller current, the photo arrives in the frame store as the next image;
    // with the video controller (as start() leaves it) the next frame is the picture.
    if (captureService) captureService->captureCurrentFrame();
}

void KavriSegmentationService::retakePicture() {
    isTakingPictureManually_ = false;
    // Returns to RUNNING without adding a listener; the next takePicture adds one again.
    setLastImage(nullptr);
    changeOwnStateTo(ServiceState::RUNNING);
}

void KavriSegmentationService::keepPicture() {
    // Sends the kept picture; without one the service goes back to RUNNING.
    if (auto image = lastImage()) {
        processNextImage(image);
    } else {
        changeOwnStateTo(ServiceState::RUNNING);
    }
}

std::shared_ptr<DocumentImageReference> KavriSegmentationService::documentImage(SessionState side) const {
    platform::MutexLock guard(dataMutex_);
    auto entry = documentImages_.find(side);
    return entry == documentImages_.end() ? nullptr : entry->second;
}

std::map<SessionState, std::shared_ptr<DocumentImageReference>> KavriSegmentationService::documentImages() const {
    platform::MutexLock guard(dataMutex_);
    // Returns a copy of the map taken under dataMutex_.
    return documentImages_;
}

std::shared_ptr<SegmentationResultData> KavriSegmentationService::result() const {
    platform::MutexLock guard(dataMutex_);
    return result_;
}

std::shared_ptr<KavriImage> KavriSegmentationService::lastImage() const {
    platform::MutexLock guard(dataMutex_);
    return lastImage_;
}

void KavriSegmentationService::setLastImage(std::shared_ptr<KavriImage> image) {
    platform::MutexLock guard(dataMutex_);
    lastImage_ = std::move(image);
}

}  // namespace kavri
