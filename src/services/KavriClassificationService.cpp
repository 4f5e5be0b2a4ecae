#include "services/KavriClassificationService.hpp"

namespace kavri {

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

}  // namespace kavri
