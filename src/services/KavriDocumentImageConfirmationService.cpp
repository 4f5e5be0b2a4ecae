#include "services/KavriDocumentImageConfirmationService.hpp"

namespace kavri {

KavriDocumentImageConfirmationService::KavriDocumentImageConfirmationService(
    std::shared_ptr<RequestSender> sender,
    std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService)
    : KavriServiceBase(std::move(sender)), documentImageCaptureService(std::move(documentImageCaptureService)) {}

std::string KavriDocumentImageConfirmationService::name() const {
    return "DocumentImageConfirmationService";
}

std::vector<Command> KavriDocumentImageConfirmationService::resultCommands() const {
    return {Command::DOCUMENT_IMAGE_CONFIRMATION};
}

std::vector<SessionState> KavriDocumentImageConfirmationService::launchStates() const {
    return {SessionState::DOCUMENT_IMAGE_CONFIRMATION};
}

}  // namespace kavri
