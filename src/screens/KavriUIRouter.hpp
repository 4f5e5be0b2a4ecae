#pragma once

#include <functional>
#include <memory>
#include <string>

#include "screens/popup/KavriRouterPopups.hpp"
#include "theme/KavriUIRouterProtocol.hpp"

namespace kavri {

namespace platform {
class ViewController;
}

/// The one navigator of the framework's screens. It takes the host's view controller into the
/// flow (consent screen, intro screen, identification screen) and, when the flow ends, takes
/// the framework's screens off the host's hierarchy and hands the result to the entry object.
///
/// Screens are pushed onto the host's navigation controller when its view controller has one;
/// otherwise the first is presented full screen in a navigation controller of the router's
/// making, with a hidden bar, and the later ones are pushed onto that.
///
/// One router at a time lives in the shared slot; finishFlow() empties it, so the next shared()
/// makes a fresh one. Main thread only.
class KavriUIRouter : public KavriUIRouterProtocol, public std::enable_shared_from_this<KavriUIRouter> {
public:
    using ScreenMaker = std::function<std::shared_ptr<platform::ViewController>()>;

    /// What the router makes and starts. The library's own (library()) makes the framework's
    /// screens and starts the orchestrator's step loop; tests hand in stand-ins.
    struct Environment {
        /// The consent and intro screens; a flow without a maker goes on without that screen.
        ScreenMaker makeConsentScreen;
        ScreenMaker makeIntroScreen;
        ScreenMaker makeIdentificationScreen;
        /// Whether a controller is one of the framework's screens (any instance, also one a
        /// previous flow left behind); these leave the host's stack at the end of the flow.
        std::function<bool(const platform::ViewController&)> isFrameworkScreen;
        /// Starts the step loop once the identification screen is up.
        std::function<void()> startProcess;
        /// The entry object whose configuration chooses the screens and which hears the end
        /// (the shared one when null).
        KavriSDK* entry = nullptr;

        static Environment library();
    };

    KavriUIRouter();
    explicit KavriUIRouter(Environment environment);
    ~KavriUIRouter() override;

    /// The shared router, made and stored when the slot holds none (or holds another kind).
    static std::shared_ptr<KavriUIRouter> shared();
    /// Empties the shared slot.
    static void destroyShared();

    /// Switches keyboard avoidance on, keeps the host's controller and the token and shows the
    /// first screen: consent when its feature is on, else as proceedAfterConsent().
    void beginFlow(std::shared_ptr<platform::ViewController> fromViewController, const std::string& token) override;
    /// The intro screen when its feature is on and items exist, else as proceedAfterIntro().
    void proceedAfterConsent();
    /// Shows the identification screen, then starts the step loop; nothing on a router without
    /// the host's controller (one made after the flow ended, or before it began).
    void proceedAfterIntro();
    /// Takes the framework's screens away and calls KavriSDK::finish: at once when they sat in
    /// the host's navigation stack, after the dismissal otherwise. The entry object lets only
    /// the first end of a session report; a flow without the host's controller reports ERROR
    /// with the orchestrator's failure text (KavriIdentOrchestrator::startFailureText()).
    /// Empties the shared slot before it returns.
    void finishFlow(KavriSDK::IdentResult identResult, const std::string& message) override;

    /// The flow's popups, presented on the top-most controller of the key window.
    void showAbortPopup(bool enableSendAPICancel) override { popups.showAbortPopup(enableSendAPICancel); }
    void showNoConnectionPopup() override { popups.showNoConnectionPopup(); }
    void showSessionTimeoutPopup() override { popups.showSessionTimeoutPopup(); }
    void showCameraSettingPopup() override { popups.showCameraSettingPopup(); }

    std::shared_ptr<platform::ViewController> activeViewController;

private:
    void proceedTo(const std::shared_ptr<platform::ViewController>& vc);

    KavriSDK& entry() const { return environment.entry ? *environment.entry : KavriSDK::shared(); }

    Environment environment;
    KavriRouterPopups popups;
    std::shared_ptr<platform::ViewController> originalViewController;
    std::string token;
};

}  // namespace kavri
