#include "services/KavriOCRService.hpp"

namespace kavri {

KavriOCRService::KavriOCRService(std::shared_ptr<RequestSender> sender,
                                 std::shared_ptr<KavriSegmentationService> segmentationService,
                                 std::shared_ptr<KavriClassificationService> classificationService,
                                 std::shared_ptr<KavriCaptureServiceProtocol> captureService,
                                 std::shared_ptr<KavriTrackingServiceProtocol> trackingService)
    : KavriServiceBase(std::move(sender)),
      segmentationService(std::move(segmentationService)),
      classificationService(std::move(classificationService)),
      captureService(std::move(captureService)),
      trackingService(std::move(trackingService)) {}

std::string KavriOCRService::name() const {
    return "OCRService";
}

std::vector<Command> KavriOCRService::resultCommands() const {
    return {Command::OCR};
}

std::vector<SessionState> KavriOCRService::launchStates() const {
    return {SessionState::FRONT_OCR, SessionState::BACK_OCR};
}

}  // namespace kavri
