#include "services/KavriSecurityService.hpp"

namespace kavri {

KavriSecurityService::KavriSecurityService(std::shared_ptr<RequestSender> sender,
                                           std::shared_ptr<KavriDataCenter> dataCenter,
                                           std::shared_ptr<KavriSegmentationService> segmentationService,
                                           std::shared_ptr<KavriClassificationService> classificationService,
                                           std::shared_ptr<KavriCaptureServiceProtocol> captureService,
                                           std::shared_ptr<KavriTrackingServiceProtocol> trackingService)
    : KavriServiceBase(std::move(sender)),
      dataCenter(std::move(dataCenter)),
      segmentationService(std::move(segmentationService)),
      classificationService(std::move(classificationService)),
      captureService(std::move(captureService)),
      trackingService(std::move(trackingService)) {}

std::string KavriSecurityService::name() const {
    return "SecurityService";
}

std::vector<Command> KavriSecurityService::resultCommands() const {
    return {Command::SECURITY_FEATURE};
}

std::vector<SessionState> KavriSecurityService::launchStates() const {
    return {SessionState::FRONT_SECURITY_FEATURE, SessionState::BACK_SECURITY_FEATURE};
}

}  // namespace kavri
