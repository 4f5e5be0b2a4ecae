#include "services/KavriDocumentInstructionsService.hpp"

namespace kavri {

KavriDocumentInstructionsService::KavriDocumentInstructionsService(
    std::shared_ptr<RequestSender> sender, std::shared_ptr<KavriSecurityService> securityService,
    std::shared_ptr<KavriCaptureServiceProtocol> captureService)
    : KavriInstructionsService(std::move(sender), std::move(securityService), captureService),
      documentCaptureService(std::move(captureService)) {}

std::string KavriDocumentInstructionsService::name() const {
    return "DocumentInstructionsService";
}

std::vector<Command> KavriDocumentInstructionsService::resultCommands() const {
    return {Command::SHOW_DOCUMENT_INSTRUCTION};
}

std::vector<SessionState> KavriDocumentInstructionsService::launchStates() const {
    return {SessionState::SHOW_DOCUMENT_INSTRUCTION};
}

}  // namespace kavri
