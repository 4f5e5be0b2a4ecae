#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "libraries/ProcessingDelegate.hpp"

namespace kavri {
class KavriIdentOrchestrator;
class KavriInstructionsService;
class KavriServiceBroker;
}  // namespace kavri

namespace kavri::platform {
class ViewController;
}

namespace kavri::host {

/// The host's stand-in for the vendor face-liveness instruction screen: it readies the vendor
/// SDK, and its start button acknowledges the instruction and opens a vendor session through the
/// session processor, then reacts to how the session ended as the real screen does (nothing
/// after a success, the abort popup after a cancel, a reconnect after an interruption, the
/// screen again after a closed retry or a session left before a scan).
///
/// What the person does in each vendor session comes from the scenario's "host" option
/// "facetec_sessions": a list of script names of the SDK stand-in ("success",
/// "retry_then_success", "cancel_2", "cancel_5", "cancel_8", "closed_before_scan"), one per
/// session opened. Without it the SDK's own choice (KAVRI_FACETEC_SESSION) plays once. When the
/// screen is left up and no session is left to play, the user closes the identification.
///
/// Main queue only.
class VendorLivenessScreen : public ProcessingDelegate, public std::enable_shared_from_this<VendorLivenessScreen> {
public:
    using Say = std::function<void(const std::string&)>;
    using CloseIdentification = std::function<void()>;

    VendorLivenessScreen(const nlohmann::json& options, KavriIdentOrchestrator& orchestrator,
                         KavriServiceBroker& broker, Say say, CloseIdentification closeIdentification);

    /// The instruction screen comes up for `service`: the camera is readied, the SDK is
    /// initialised, and once it is usable the user taps the start button.
    void show(KavriInstructionsService& service);

    void onProcessingComplete(bool isSuccess,
                              const std::shared_ptr<const platform::FaceTecSessionResult>& zoomSessionResult,
                              bool onFaceMapResultCancel) override;

private:
    /// The start button: acknowledges the instruction once, then opens a vendor session.
    void tapStart();
    /// The user taps start again when a session is left to play, else closes the identification.
    void startAgainOrLeave();

    KavriIdentOrchestrator& orchestrator_;
    KavriServiceBroker& broker_;
    Say say_;
    CloseIdentification closeIdentification_;
    std::vector<std::string> scripts_;  // one per session, in order; empty: the SDK's own choice
    size_t sessionsOpened_ = 0;
    bool acknowledged_ = false;  // the instruction request went out for this showing
    KavriInstructionsService* service_ = nullptr;
    std::shared_ptr<platform::ViewController> presenter_;  // the identification screen
};

}  // namespace kavri::host
