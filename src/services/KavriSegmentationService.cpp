#include "services/KavriSegmentationService.hpp"

namespace kavri {

KavriSegmentationService::KavriSegmentationService(std::shared_ptr<RequestSender> sender,
                                                   std::shared_ptr<KavriDataCenter> dataCenter,
                                                   std::shared_ptr<KavriCaptureServiceProtocol> captureService)
    : KavriServiceBase(std::move(sender)),
      dataCenter(std::move(dataCenter)),
      captureService(std::move(captureService)) {}

std::string KavriSegmentationService::name() const {
    return "SegmentationService";
}

std::vector<Command> KavriSegmentationService::resultCommands() const {
    return {Command::SEGMENTATION};
}

std::vector<SessionState> KavriSegmentationService::launchStates() const {
    return {SessionState::FRONT_SEGMENTATION, SessionState::BACK_SEGMENTATION};
}

std::shared_ptr<DocumentImageReference> KavriSegmentationService::documentImage(SessionState side) const {
    std::lock_guard guard(documentImagesMutex_);
    const auto entry = documentImages_.find(side);
    return entry == documentImages_.end() ? nullptr : entry->second;
}

void KavriSegmentationService::setDocumentImage(SessionState side, std::shared_ptr<DocumentImageReference> reference) {
    std::lock_guard guard(documentImagesMutex_);
    documentImages_[side] = std::move(reference);
}

}  // namespace kavri
