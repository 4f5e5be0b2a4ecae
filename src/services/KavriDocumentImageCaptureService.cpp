/*
 * Turns the segmentation frame of the current side into a half-size JPEG and sends it with the
 * document's corners, once per start. start() runs the base start, then queues sendDocumentImage()
 * on sendQueue. That method picks the front or back segmentation record by session state and
 * scales the frame. It brings the corners into the scaled picture's pixels, caches a full-size
 * copy of them, sends, and stops. A stop or reset that lands before the queued work runs leaves
 * the service in a state other than STARTED, so the work returns at once.
 */
#include "services/KavriDocumentImageCaptureService.hpp"

#include "basics/AppLog.hpp"
#include "basics/ExtLog.hpp"
#include "basics/KavriImageProcessor.hpp"
#include "networking/websockets/DocumentImageCaptureRequest.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "services/DocumentPicture.hpp"
#include "store/KavriCachedDataProvider.hpp"

namespace kavri {

KavriDocumentImageCaptureService::KavriDocumentImageCaptureService(
    std::shared_ptr<RequestSender> sender, std::shared_ptr<KavriSegmentationService> segmentationService)
    : KavriServiceBase(std::move(sender)), segmentationService(std::move(segmentationService)) {}

std::string KavriDocumentImageCaptureService::name() const {
    return "DocumentImageCaptureService";
}

std::vector<Command> KavriDocumentImageCaptureService::resultCommands() const {
    return {Command::DOCUMENT_IMAGE_CAPTURE};
}

std::vector<SessionState> KavriDocumentImageCaptureService::launchStates() const {
    return {SessionState::FRONT_DOCUMENT_IMAGE_CAPTURE, SessionState::BACK_DOCUMENT_IMAGE_CAPTURE};
}

// The base start must run first: the queued sending reads the session state and returns unless the
// service is STARTED.
void KavriDocumentImageCaptureService::start(SessionState state) {
    KavriServiceBase::start(state);
    startProcessing();
}

void KavriDocumentImageCaptureService::startProcessing() {
    // The task holds a shared pointer to the service, so the service stays alive until the sending
    // has run.
    sendQueue.async([self = shared_from_this()] { self->sendDocumentImage(); });
}

void KavriDocumentImageCaptureService::sendDocumentImage() {
    // Returning here also skips the stop at the end, since the service has already left STARTED.
    if (getOwnState() != ServiceState::STARTED) return;
    const auto state = sessionState();
    std::shared_ptr<DocumentImageReference> reference;
    // Only the two capture states map to a segmentation record; any other state leaves the
    // reference empty, and the check below then stops the service.
    if (state == SessionState::FRONT_DOCUMENT_IMAGE_CAPTURE) {
        reference = segmentationService->documentImage(SessionState::FRONT_SEGMENTATION);
    } else if (state == SessionState::BACK_DOCUMENT_IMAGE_CAPTURE) {
        reference = segmentationService->documentImage(SessionState::BACK_SEGMENTATION);
    }
    // A reference without a picture size could not place its corners in this picture.
    if (!reference || !reference->image || !reference->corners || reference->imageWidth <= 0 ||
        reference->imageHeight <= 0) {
        AppLog::warn(name(), "Started but no segmentation image available ");
        ExtLog::remember("DocumentCapture", "No segmentation image available", ExternalLogLevel::warning);
        KavriServiceBase::stop();
        return;
    }
    const auto& frame = reference->image;
    auto picture =
        KavriImageProcessor::shared().process(*KavriImageProcessor::OrderBuilder(frame).scaleFactor(SCALE).build());
    // When processing fails, nothing is sent and nothing is cached, but the service still stops
    // below.
    if (picture) {
        auto bytes = DocumentPicture::jpeg(picture, QUALITY);
        const auto byteCount = bytes.size();
        // The recorded corners are in imageWidth x imageHeight pixels. factorX and factorY bring
        // them to the frame, and SCALE then brings them to the half-size picture. Example: a
        // 1920-wide frame with corners recorded at 960 wide gives factorX 2, so x 400 becomes 800
        // in the frame and 400 in the picture.
        const float factorX = static_cast<float>(frame->width()) / static_cast<float>(reference->imageWidth);
        const float factorY = static_cast<float>(frame->height()) / static_cast<float>(reference->imageHeight);
        const auto corners = reference->corners->multipliedBy(factorX, factorY)->multipliedBy(SCALE);
        const auto size = picture->size();
        AppLog::info(name(), DocumentPicture::sendingLine(byteCount, DocumentPicture::decimalText(size.width),
                                                          DocumentPicture::decimalText(size.height)));
        // This undoes the scaling for the cached copy. A 1920-wide frame scaled to 960 gives 2, so
        // the cached corners are in the full frame's pixels again.
        const auto toFullSize = static_cast<float>(frame->width()) / static_cast<float>(size.width);
        KavriCachedDataProvider::shared().setLastSendingImage(
            std::make_shared<LastSendingImage>(frame, corners->multipliedBy(toFullSize), nullptr));
        sender->send(std::make_shared<DocumentImageCaptureRequest>(
            RequestFactory::nextRequestID(), RequestFactory::sessionKey(), state, corners, std::move(bytes)));
    }
    // Stops after every attempt, whether or not anything was sent, so each start sends at most
    // once.
    KavriServiceBase::stop();
}

}  // namespace kavri
