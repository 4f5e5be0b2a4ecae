#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kavri/KavriSDK.hpp"

namespace kavri {

namespace platform {
class ViewController;
}

/// What the session flow needs of the screens' router: begin the flow after a successful
/// preparation, end it with a result, and the popups of the flow. The router of the screens
/// implements it; tests install a double.
///
/// There is at most one router at a time, in `sharedInstance()`. Whoever needs it and finds none
/// gets one from `factory()`; finishFlow() of the router clears the slot. Main thread only.
class KavriUIRouterProtocol {
public:
    virtual ~KavriUIRouterProtocol() = default;

    /// Keeps the host's view controller and the token and shows the first screen.
    virtual void beginFlow(std::shared_ptr<platform::ViewController> fromViewController, const std::string& token) = 0;
    /// Removes the framework's screens and calls KavriSDK::finish with the result, on the main
    /// queue; clears the shared slot.
    virtual void finishFlow(KavriSDK::IdentResult identResult, const std::string& message) = 0;
    virtual void showNoConnectionPopup() = 0;
    virtual void showSessionTimeoutPopup() = 0;
    virtual void showCameraSettingPopup() = 0;
    /// Asks the user whether to abort the identification (every close button leads here); with
    /// `enableSendAPICancel` the abort also tells the server. The screens' router shows the
    /// popup; a router without screens has none to show.
    virtual void showAbortPopup(bool enableSendAPICancel) { (void)enableSendAPICancel; }

    /// The current router, if any.
    static std::shared_ptr<KavriUIRouterProtocol>& sharedInstance();
    /// Makes a router when none exists.
    using Factory = std::function<std::shared_ptr<KavriUIRouterProtocol>()>;
    static Factory& factory();
    /// The current router, made by the factory and stored when there is none; nothing when
    /// there is neither a router nor a factory.
    static std::shared_ptr<KavriUIRouterProtocol> shared();
};

}  // namespace kavri
