/*
 * Prepares the camera and the server for each instruction screen: start() records which
 * instruction state is shown, proceed() reads that state to choose the camera and its delays, and
 * sendRequest() tells the server the user is done. Only the reply that leads into the front
 * security step is acted on, by passing its countdown length to the security service.
 */
#include "services/KavriInstructionsService.hpp"

#include "basics/AppLog.hpp"
#include "networking/websockets/SecurityFeatureShowFrontInstructionResponse.hpp"
#include "networking/websockets/ShowInstructionRequest.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "services/KavriTelvane.hpp"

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

void KavriInstructionsService::start(SessionState state) {
    KavriServiceBase::start(state);
    // proceed() and sendRequest() both read this state, so it must be set before either of them
    // runs.
    setSessionState(state);
    sender->purgeQueue();
}

void KavriInstructionsService::proceed() {
    AppLog::info(name(), "Proceeded");
    // Without a capture service the call only logs.
    if (!captureService) return;
    // The delayed blocks below hold this shared copy, which keeps the capture service alive until
    // they run even if this service is destroyed first.
    auto camera = captureService;
    switch (sessionState()) {
        case SessionState::SHOW_FACE_COMPARISON_INSTRUCTION:
        case SessionState::SHOW_LIVENESS_INSTRUCTION:
        case SessionState::SHOW_FACETEC_INSTRUCTION:
            // Face steps: the mode switch happens now, while unfreezing and the front camera
            // follow only after CAMERA_SWITCH_DELAY on the main queue.
            camera->switchMode(ImageResolutionMode::video);
            platform::DispatchQueue::main().asyncAfter(platform::seconds(CAMERA_SWITCH_DELAY), [camera] {
                camera->unfreeze();
                camera->switchToFrontCamera();
            });
            break;
        case SessionState::SHOW_FRONT_SECURITY_INSTRUCTION:
            camera->switchMode(ImageResolutionMode::video);
            platform::DispatchQueue::main().asyncAfter(platform::seconds(SECURITY_CAMERA_DELAY),
                                                       [camera] { camera->switchToRearCamera(); });
            break;
        // Every other instruction state, the OCR ones among them, picks the rear camera at once,
        // with no mode switch.
        default: camera->switchToRearCamera(); break;
    }
}

void KavriInstructionsService::sendRequest() {
    changeOwnStateTo(ServiceState::RUNNING);
    sender->send(std::make_shared<ShowInstructionRequest>(RequestFactory::nextRequestID(), RequestFactory::sessionKey(),
                                                          sessionState()));
}

void KavriInstructionsService::processResult(const DecodedFrame& data) {
    const SecurityFeatureShowFrontInstructionResponse response(data);
    // SHOW_INSTRUCTION replies, and security replies that lead to any other state, carry nothing
    // this service uses.
    if (response.command != Command::SHOW_SECURITY_FEATURE_INSTRUCTION ||
        response.nextState != SessionState::FRONT_SECURITY_FEATURE) {
        return;
    }
    KavriTelvane::shared().recordEvent("SF Instruction finished*");
    // A reply without data carries no length: the security step keeps the one it has.
    if (!response.hasDataMap() || !response.data) {
        AppLog::warn(name(), "Received no interval");
        return;
    }
    AppLog::info(name(), "Received interval: " + std::to_string(response.data->timeoutSeconds));
    // Without a security service the interval is only logged.
    if (securityService) securityService->setCountdownInterval(response.data->timeoutSeconds);
}

}  // namespace kavri
