#include "services/KavriFaceComparisonService.hpp"

namespace kavri {

KavriFaceComparisonService::KavriFaceComparisonService(std::shared_ptr<RequestSender> sender,
                                                       std::shared_ptr<KavriDataCenter> dataCenter,
                                                       std::shared_ptr<KavriOCRService> ocrService,
                                                       std::shared_ptr<KavriCaptureServiceProtocol> captureService)
    : KavriServiceBase(std::move(sender)),
      dataCenter(std::move(dataCenter)),
      ocrService(std::move(ocrService)),
      captureService(std::move(captureService)) {}

std::string KavriFaceComparisonService::name() const {
    return "FaceComparisonService";
}

std::vector<Command> KavriFaceComparisonService::resultCommands() const {
    return {Command::COMPARISON, Command::DOCUMENT_IMAGE_VERIFICATION, Command::FRONTAL_IMAGE_VERIFICATION};
}

std::vector<SessionState> KavriFaceComparisonService::launchStates() const {
    return {SessionState::FACE_COMPARISON, SessionState::FACE_DOCUMENT_IMAGE_VERIFICATION,
            SessionState::FACE_FRONTAL_IMAGE_VERIFICATION};
}

}  // namespace kavri
