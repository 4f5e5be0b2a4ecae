/*
 * Document variant of the instructions service, answering to its own command and launch state. Its
 * proceed readies the rear camera: it switches the mode synchronously, and on the main queue after
 * CAMERA_SWITCH_DELAY it unfreezes and switches the camera. It reads no reply data.
 */
#include "services/KavriDocumentInstructionsService.hpp"

#include "basics/AppLog.hpp"
#include "platform/dispatch/DispatchQueue.hpp"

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

void KavriDocumentInstructionsService::proceed() {
    AppLog::info(name(), "Proceeded");
    // Without a capture service, proceed only logs and returns.
    if (!documentCaptureService) return;
    // The lambda holds its own copy of the shared pointer, so the camera outlives the delay even
    // if the service is released meanwhile.
    auto camera = documentCaptureService;
    camera->switchMode(ImageResolutionMode::video);
    platform::DispatchQueue::main().asyncAfter(platform::seconds(CAMERA_SWITCH_DELAY), [camera] {
        camera->unfreeze();
        camera->switchToRearCamera();
    });
}

void KavriDocumentInstructionsService::processResult(const DecodedFrame&) {}

}  // namespace kavri
