#include "services/KavriInstructionsService.hpp"

namespace kavri {

KavriInstructionsService::KavriInstructionsService(std::shared_ptr<RequestSender> sender,
                                                   std::shared_ptr<KavriSecurityService> securityService,
                                                   std::shared_ptr<KavriCaptureServiceProtocol> captureService)
    : KavriServiceBase(std::move(sender)),
      securityService(std::move(securityService)),
      captureService(std::move(captureService)) {}

std::string KavriInstructionsService::name() const {
    return "InstructionsService";
}

std::vector<Command> KavriInstructionsService::resultCommands() const {
    return {Command::SHOW_INSTRUCTION, Command::SHOW_SECURITY_FEATURE_INSTRUCTION};
}

std::vector<SessionState> KavriInstructionsService::launchStates() const {
    return {SessionState::SHOW_FRONT_OCR_INSTRUCTION,       SessionState::SHOW_BACK_OCR_INSTRUCTION,
            SessionState::SHOW_FRONT_SECURITY_INSTRUCTION,  SessionState::SHOW_LIVENESS_INSTRUCTION,
            SessionState::SHOW_FACE_COMPARISON_INSTRUCTION, SessionState::SHOW_FACETEC_INSTRUCTION};
}

}  // namespace kavri
