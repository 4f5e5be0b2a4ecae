#pragma once

#include <memory>

#include "platform/ui/ViewController.hpp"
#include "screens/popup/AbortAction.hpp"

namespace kavri {

/// The router's four popups: abort (with the abort-reason popup behind it when the
/// configuration asks for a reason), no connection, camera settings and session timeout. Each is
/// presented, without animation except the alert, on the top-most presented controller of the
/// key window, looked up anew for every popup; without a key window or a root controller the
/// popup is dropped. The three popups other than the alert wait for a presentation of the
/// top-most controller that is still under way. The router keeps one instance for its lifetime,
/// so a fresh router starts with no no-connection alert up. Main queue only.
class KavriRouterPopups {
public:
    explicit KavriRouterPopups(AbortAction abort = sessionAbort());

    /// `enableSendAPICancel`: whether the abort also makes the REST cancel call.
    void showAbortPopup(bool enableSendAPICancel);
    /// The no-connection alert with the framework bundle's texts, once until the user taps OK.
    void showNoConnectionPopup();
    void showCameraSettingPopup();
    void showSessionTimeoutPopup();

    /// True while a no-connection alert is up (only the user's OK clears it).
    bool isPopupShown() const { return *isPopupShown_; }

private:
    AbortAction abort_;
    // Shared with the alert's OK action, which may outlive this object.
    std::shared_ptr<bool> isPopupShown_ = std::make_shared<bool>(false);
};

}  // namespace kavri
