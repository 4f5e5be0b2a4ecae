#include "services/KavriDocumentImageCaptureService.hpp"

namespace kavri {

KavriDocumentImageCaptureService::KavriDocumentImageCaptureService(
    std::shared_ptr<RequestSender> sender, std::shared_ptr<KavriSegmentationService> segmentationService)
    : KavriServiceBase(std::move(sender)), segmentationService(std::move(segmentationService)) {}

std::string KavriDocumentImageCaptureService::name() const {
    return "DocumentImageCaptureService";
}

std::vector<Command> KavriDocumentImageCaptureService::resultCommands() const {
    return {Command::DOCUMENT_IMAGE_CAPTURE};
}

std::vector<SessionState> KavriDocumentImageCaptureService::launchStates() const {
    return {SessionState::FRONT_DOCUMENT_IMAGE_CAPTURE, SessionState::BACK_DOCUMENT_IMAGE_CAPTURE};
}

}  // namespace kavri
