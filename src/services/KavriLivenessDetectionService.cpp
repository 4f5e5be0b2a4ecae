#include "services/KavriLivenessDetectionService.hpp"

namespace kavri {

KavriLivenessDetectionService::KavriLivenessDetectionService(
    std::shared_ptr<RequestSender> sender, std::shared_ptr<KavriDataCenter> dataCenter,
    std::shared_ptr<KavriCaptureServiceProtocol> captureService)
    : KavriServiceBase(std::move(sender)),
      dataCenter(std::move(dataCenter)),
      captureService(std::move(captureService)) {}

std::string KavriLivenessDetectionService::name() const {
    return "LivenessDetectionService";
}

std::vector<Command> KavriLivenessDetectionService::resultCommands() const {
    return {Command::LOOKLEFT_IMAGE_VERIFICATION, Command::LOOKRIGHT_IMAGE_VERIFICATION, Command::LIVE_DETECTION};
}

std::vector<SessionState> KavriLivenessDetectionService::launchStates() const {
    return {SessionState::FACE_LOOKLEFT_IMAGE_VERIFICATION, SessionState::FACE_LOOKRIGHT_IMAGE_VERIFICATION,
            SessionState::FACE_LIVENESS};
}

}  // namespace kavri
