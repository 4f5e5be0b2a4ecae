#include "services/KavriTrackingConfirmationService.hpp"

namespace kavri {

KavriTrackingConfirmationService::KavriTrackingConfirmationService(
    std::shared_ptr<RequestSender> sender, std::shared_ptr<KavriSegmentationService> segmentationService,
    std::shared_ptr<KavriCaptureServiceProtocol> captureService,
    std::shared_ptr<KavriTrackingServiceProtocol> trackingService)
    : KavriServiceBase(std::move(sender)),
      segmentationService(std::move(segmentationService)),
      captureService(std::move(captureService)),
      trackingService(std::move(trackingService)) {}

std::string KavriTrackingConfirmationService::name() const {
    return "TrackingConfirmationService";
}

std::vector<Command> KavriTrackingConfirmationService::resultCommands() const {
    return {};
}

std::vector<SessionState> KavriTrackingConfirmationService::launchStates() const {
    return {SessionState::FRONT_TRACKING_CONFIRMATION, SessionState::BACK_TRACKING_CONFIRMATION};
}

}  // namespace kavri
