/*
 * Drives the additional-document photo step. A frame is taken either for preview (previewPhoto,
 * then confirmPhoto or retakePhoto) or for sending at once (capturePhoto). Sending encodes the
 * full-size bitmap, records its frame as the last sending image and posts the request.
 * processResult then stores the server's image id. The photo and the frame it came from are set
 * together by takeNewestFrame and cleared together by retakePhoto.
 */
#include "services/KavriAdditionalDocumentImageCaptureService.hpp"

#include "basics/AppLog.hpp"
#include "networking/websockets/AddDocumentImageCaptureRequest.hpp"
#include "networking/websockets/AddDocumentImageCaptureResponse.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "platform/media/Jpeg.hpp"
#include "store/KavriCachedDataProvider.hpp"

namespace kavri {

KavriAdditionalDocumentImageCaptureService::KavriAdditionalDocumentImageCaptureService(
    std::shared_ptr<RequestSender> sender, std::shared_ptr<KavriDataCenter> dataCenter,
    std::shared_ptr<KavriCaptureServiceProtocol> captureService)
    : KavriServiceBase(std::move(sender)),
      dataCenter(std::move(dataCenter)),
      captureService(std::move(captureService)) {}

std::string KavriAdditionalDocumentImageCaptureService::name() const {
    return "AdditionalDocumentImageCaptureService";
}

std::vector<Command> KavriAdditionalDocumentImageCaptureService::resultCommands() const {
    return {Command::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE};
}

std::vector<SessionState> KavriAdditionalDocumentImageCaptureService::launchStates() const {
    return {SessionState::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE};
}

// Frame and bitmap are both checked before either field is replaced, so a failed take leaves the
// photo under review as it was.
bool KavriAdditionalDocumentImageCaptureService::takeNewestFrame() {
    auto frame = dataCenter->getLastImage();
    if (!frame) return false;
    auto bitmap = frame->bitmap();
    if (!bitmap) return false;
    capturedFrame_ = std::move(frame);
    capturedImage_ = std::move(bitmap);
    return true;
}

void KavriAdditionalDocumentImageCaptureService::previewPhoto() {
    if (!takeNewestFrame()) return;
    changeOwnStateTo(ServiceState::WAITING_FOR_INPUT);
}

// With both fields cleared, confirmPhoto does nothing until a new frame is taken.
void KavriAdditionalDocumentImageCaptureService::retakePhoto() {
    capturedImage_.reset();
    capturedFrame_.reset();
    changeOwnStateTo(ServiceState::STARTED);
}

void KavriAdditionalDocumentImageCaptureService::capturePhoto() {
    if (!takeNewestFrame()) return;
    changeOwnStateTo(ServiceState::STOPPED);
    sendCapturedImage();
}

void KavriAdditionalDocumentImageCaptureService::confirmPhoto() {
    if (!capturedImage_) return;
    sendCapturedImage();
}

void KavriAdditionalDocumentImageCaptureService::sendCapturedImage() {
    // capturedImage_ is dereferenced without a check. Both callers return early when there is no
    // photo.
    auto jpeg = platform::Jpeg::encode(*capturedImage_, QUALITY);
    AppLog::info(name(), "Sending captured document image " + std::to_string(jpeg.size() / 1024) + " KB (" +
                             std::to_string(capturedImage_->pixelWidth()) + " x " +
                             std::to_string(capturedImage_->pixelHeight()) + ")");
    // Only the source frame is recorded; the other two parts of the last sending image are passed
    // as null.
    KavriCachedDataProvider::shared().setLastSendingImage(
        std::make_shared<LastSendingImage>(capturedFrame_, nullptr, nullptr));
    sender->send(std::make_shared<AddDocumentImageCaptureRequest>(
        RequestFactory::nextRequestID(), RequestFactory::sessionKey(), sessionState(), std::move(jpeg)));
}

void KavriAdditionalDocumentImageCaptureService::processResult(const DecodedFrame& data) {
    const AddDocumentImageCaptureResponse response(data);
    // A reply without a data map clears the id, so the id of an earlier send is not kept as this
    // reply's.
    if (!response.hasDataMap()) {
        responseImageID_.reset();
        return;
    }
    responseImageID_ = response.data->imageId;
    AppLog::info(name(), "Response ImageID: " + std::to_string(*responseImageID_));
}

}  // namespace kavri
