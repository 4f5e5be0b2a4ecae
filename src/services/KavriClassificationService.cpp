/*
 * Implements the classification step and the record that holds its outcome. Starting the step
 * prepares the camera and sends one request, built from the segmentation service's frame for the
 * current side. processResult stores the reply's document options and first verdict in the record,
 * then always stops the service. start, stop and reset run inside the service's lock. The record
 * guards its own fields with its mutex, so other queues can read them while the main queue writes.
 */
#include "services/KavriClassificationService.hpp"

#include "basics/AppLog.hpp"
#include "basics/ExtLog.hpp"
#include "basics/KavriImageProcessor.hpp"
#include "networking/websockets/ClassificationRequest.hpp"
#include "networking/websockets/ClassificationResponse.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "services/DocumentPicture.hpp"
#include "store/KavriCachedDataProvider.hpp"

namespace kavri {

namespace {
constexpr const char* BREADCRUMB_CATEGORY = "Classification";
}

// Each accessor copies the pointer under the mutex, so a reader gets one consistent value even
// while another thread replaces it.
std::shared_ptr<SegmentationResultData> ClassificationResultData::segmentationResult() const {
    std::lock_guard guard(mutex_);
    return segmentationResult_;
}

void ClassificationResultData::setSegmentationResult(std::shared_ptr<SegmentationResultData> value) {
    std::lock_guard guard(mutex_);
    segmentationResult_ = std::move(value);
}

std::shared_ptr<ClassificationResult> ClassificationResultData::classification() const {
    std::lock_guard guard(mutex_);
    return classification_;
}

void ClassificationResultData::setClassification(std::shared_ptr<ClassificationResult> value) {
    std::lock_guard guard(mutex_);
    classification_ = std::move(value);
}

// The map is returned by value, so callers never hold a reference into data another thread may
// replace.
std::map<std::string, std::shared_ptr<DocumentOption>> ClassificationResultData::documentOptions() const {
    std::lock_guard guard(mutex_);
    return documentOptions_;
}

void ClassificationResultData::setDocumentOptions(std::map<std::string, std::shared_ptr<DocumentOption>> value) {
    std::lock_guard guard(mutex_);
    documentOptions_ = std::move(value);
}

KavriClassificationService::KavriClassificationService(std::shared_ptr<RequestSender> sender,
                                                       std::shared_ptr<KavriSegmentationService> segmentationService,
                                                       std::shared_ptr<KavriCaptureServiceProtocol> captureService)
    : KavriServiceBase(std::move(sender)),
      segmentationService(std::move(segmentationService)),
      captureService(std::move(captureService)) {}

std::string KavriClassificationService::name() const {
    return "ClassificationService";
}

std::vector<Command> KavriClassificationService::resultCommands() const {
    return {Command::CLASSIFICATION};
}

std::vector<SessionState> KavriClassificationService::launchStates() const {
    return {SessionState::FRONT_CLASSIFICATION, SessionState::BACK_CLASSIFICATION};
}

void KavriClassificationService::start(SessionState state) {
    lock.syncronize([&] {
        // Unless ifNotStarted() allows it, the base start, the camera preparation and the request
        // are all skipped.
        if (!ifNotStarted()) return;
        KavriServiceBase::start(state);
        // The capture service may be null. When present, its focus check is forced and it is
        // unfrozen before the request is built.
        if (captureService) {
            captureService->forceFocusCheck();
            captureService->unfreeze();
        }
        logger.start();
        sendRequest();
    });
}

void KavriClassificationService::stop() {
    lock.syncronize([this] {
        logger.stop();
        KavriServiceBase::stop();
    });
}

void KavriClassificationService::reset() {
    lock.syncronize([this] { KavriServiceBase::reset(); });
}

std::shared_ptr<DocumentImageReference> KavriClassificationService::imageReferenceFromSegmentation(
    SessionState currentState) const {
    // Maps each classification state to the segmentation state of the same side; any other state
    // has no frame.
    switch (currentState) {
        case SessionState::FRONT_CLASSIFICATION:
            return segmentationService->documentImage(SessionState::FRONT_SEGMENTATION);
        case SessionState::BACK_CLASSIFICATION:
            return segmentationService->documentImage(SessionState::BACK_SEGMENTATION);
        default: return nullptr;
    }
}

void KavriClassificationService::warnWithBreadcrumb(const std::string& message) {
    AppLog::warn(name(), message);
    ExtLog::remember(BREADCRUMB_CATEGORY, message + " ", ExternalLogLevel::warning);
}

// Without something to send the service stays RUNNING: the session waits for the server, and
// the service is stopped with all others.
void KavriClassificationService::sendRequest() {
    changeOwnStateTo(ServiceState::RUNNING);
    const auto state = sessionState();
    auto reference = imageReferenceFromSegmentation(state);
    if (!reference || !reference->image) {
        warnWithBreadcrumb("Started but no segmentation image available");
        return;
    }
    auto segmentation = segmentationService->result();
    // A record without a sent width could not map its corners into this picture.
    if (!segmentation || segmentation->originalImageWidth <= 0 || segmentation->originalImageHeight <= 0 ||
        segmentation->imageWidth <= 0) {
        warnWithBreadcrumb("Started but no valid segmentation result");
        return;
    }
    // The size comes from the original frame's dimensions, not the bitmap's. For example, an
    // original of 1920 x 1080 at 540 gives 540 x 303.
    const auto target =
        DocumentPicture::targetSize(segmentation->originalImageWidth, segmentation->originalImageHeight, ASPECT);
    platform::BitmapPtr picture;
    // When targetSize yields nothing, picture stays null and the error path below is taken.
    if (target) {
        picture = KavriImageProcessor::shared().process(
            *KavriImageProcessor::OrderBuilder(reference->image).scaleToSize(*target).build());
    }
    if (!picture) {
        AppLog::print(name(), "Error: Bitmap could not be processed");
        ExtLog::remember(BREADCRUMB_CATEGORY, "Bitmap could not be processed", ExternalLogLevel::error);
        return;
    }
    auto bytes = DocumentPicture::jpeg(picture, QUALITY);
    const auto byteCount = bytes.size();
    // The corners are in the coordinates of the width the segmentation step sent. Multiplying by
    // 540 / imageWidth maps them into the scaled picture; an imageWidth of 352 gives a factor of
    // about 1.534.
    const auto corners = reference->corners->multipliedBy(ASPECT / static_cast<float>(segmentation->imageWidth));
    // The segmentation record is stored only once a picture was built, so it always matches a
    // request that actually went out.
    result->setSegmentationResult(segmentation);

    const auto size = picture->size();
    AppLog::info(name(), DocumentPicture::sendingLine(byteCount, DocumentPicture::decimalText(size.width),
                                                      DocumentPicture::decimalText(size.height)));
    // The ratio of the full frame's width to the sent picture's width. Applied to the scaled
    // corners, it returns them to full-frame pixels for the cached last sending image: a 1080-wide
    // frame and a 540-wide picture give 2.
    const auto toFullSize = static_cast<float>(reference->image->width()) / static_cast<float>(size.width);
    KavriCachedDataProvider::shared().setLastSendingImage(
        std::make_shared<LastSendingImage>(reference->image, corners->multipliedBy(toFullSize), nullptr));
    // The request carries the scaled corners, which match the bytes being sent, not the full-size
    // ones.
    sender->send(std::make_shared<ClassificationRequest>(RequestFactory::nextRequestID(), RequestFactory::sessionKey(),
                                                         state, corners, TOP, std::move(bytes)));
    // Logs the encoded size with the performance logger started in start().
    logger.log(byteCount);
}

void KavriClassificationService::processResult(const DecodedFrame& data) {
    AppLog::info(name(), "Response received");
    const ClassificationResponse response(data);
    // A reply without data still reaches stop(), and the earlier options and verdict stay in the
    // record.
    if (response.hasDataMap()) {
        result->setDocumentOptions(response.data->documentOptions);
        const auto& classifications = response.data->classifications;
        // Only the first verdict is stored, even below the threshold. A probability of 0.49 is
        // kept but does not report SUCCESS; 0.5 does.
        if (!classifications.empty() && classifications.front()) {
            updateClassification(classifications.front());
            if (classifications.front()->probability >= SUCCESS_PROBABILITY) changeOwnStateTo(ServiceState::SUCCESS);
        }
    }
    stop();
}

void KavriClassificationService::updateClassification(const std::shared_ptr<ClassificationResult>& classification) {
    // A null verdict leaves the stored one unchanged.
    if (!classification) return;
    result->setClassification(classification);
    AppLog::info(name(),
                 "Update classification: Probability = " + DocumentPicture::decimalText(classification->probability) +
                     ", Classification = " + classification->classification + ")");
}

}  // namespace kavri
