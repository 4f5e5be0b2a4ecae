#include "services/KavriAdditionalDocumentImageCaptureService.hpp"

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

}  // namespace kavri
