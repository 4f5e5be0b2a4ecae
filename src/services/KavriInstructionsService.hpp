#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/KavriSecurityService.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/system/KavriCaptureService.hpp"

namespace kavri {

/// Serves the instruction states before the document, security-feature and face steps. The
/// instruction screen calls proceed() when it shows (the camera is made ready for the coming
/// step: front camera for the face steps, rear camera for the document steps) and sendRequest()
/// when the user taps its button (SHOW_INSTRUCTION goes out). The reply that leads into
/// FRONT_SECURITY_FEATURE brings the countdown length of the security step, which is handed on.
///
/// Threads: everything runs on the main queue; the delayed camera work too. It is never
/// cancelled: each proceed() runs its own delayed work.
class KavriInstructionsService : public KavriServiceBase {
public:
    KavriInstructionsService(std::shared_ptr<RequestSender> sender,
                             std::shared_ptr<KavriSecurityService> securityService,
                             std::shared_ptr<KavriCaptureServiceProtocol> captureService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;
    /// STARTED; then data of the previous step still waiting to be sent is dropped.
    void start(SessionState sessionState) override;
    void proceed() override;
    void processResult(const DecodedFrame& data) override;
    /// The user has read the instruction: RUNNING, and SHOW_INSTRUCTION in the current state.
    virtual void sendRequest();
    /// Whether the request sender (the WebSocket channel) is connected now.
    bool isSenderConnected() const { return sender && sender->isConnected(); }

    /// Delay before the camera is unfrozen and switched for the face steps and the document
    /// instruction, and before the rear camera is chosen for the security step, in seconds.
    static constexpr double CAMERA_SWITCH_DELAY = 0.1;
    static constexpr double SECURITY_CAMERA_DELAY = 0.5;

    const std::shared_ptr<KavriSecurityService> securityService;
    const std::shared_ptr<KavriCaptureServiceProtocol> captureService;
};

}  // namespace kavri
