#pragma once

#include <memory>
#include <string>

#include "screens/popup/PopupWithHeaderViewController.hpp"

namespace kavri {

/// Makes the popup that leads the user to the application's page of the system settings when
/// camera access is denied: its left button only closes it, its right button opens the settings
/// page. The session goes on either way. Main queue only.
class CameraSettingPopupBuilder {
public:
    CameraSettingPopupBuilder();

    /// The filled popup, to be presented over the current context.
    std::shared_ptr<PopupWithHeaderViewController> build();

private:
    /// "CFBundleName" of the host's bundle, else "CFBundleDisplayName", else empty.
    std::string getHostAppName() const;

    std::shared_ptr<PopupWithHeaderViewController> popupController;
};

}  // namespace kavri
