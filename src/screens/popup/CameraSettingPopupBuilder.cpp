/*
 * Fills a popup with a header with the camera-permission texts and an action that opens the system
 * settings page. The title is formatted with the host app's name. The popup is made in the
 * constructor and build returns that same instance, so two calls fill and return one popup.
 */
#include "screens/popup/CameraSettingPopupBuilder.hpp"

#include "platform/foundation/Bundle.hpp"
#include "platform/ui/Application.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

using Keys = KavriTextService::Keys;

CameraSettingPopupBuilder::CameraSettingPopupBuilder()
    : popupController(std::make_shared<PopupWithHeaderViewController>()) {}

std::shared_ptr<PopupWithHeaderViewController> CameraSettingPopupBuilder::build() {
    auto& texts = KavriTextService::shared();
    popupController->setTitles(
        KavriTextService::format(texts.text(Keys::kavri_platform_camera_permision_setting_title), getHostAppName()),
        texts.text(Keys::kavri_platform_camera_permision_setting_message),
        texts.text(Keys::kavri_platform_camera_permision_setting_button_cancel),
        texts.text(Keys::kavri_platform_camera_permision_setting_button_open));
    // The handler captures nothing, so it holds no reference to the builder or the popup.
    popupController->actionButtonClickHandler = [] {
        platform::Application::shared().open(platform::Application::openSettingsURLString);
    };
    popupController->modalPresentationStyle = platform::ModalPresentationStyle::overCurrentContext;
    return popupController;
}

std::string CameraSettingPopupBuilder::getHostAppName() const {
    const auto& info = platform::Bundle::main().infoDictionary();
    const auto name = info.find("CFBundleName");
    const auto displayName = info.find("CFBundleDisplayName");
    // CFBundleName is tried first; a missing key or a non-string value falls through to
    // CFBundleDisplayName, then to an empty name, with which the title is still formatted.
    if (name != info.end() && name->is_string()) return name->get<std::string>();
    if (displayName != info.end() && displayName->is_string()) return displayName->get<std::string>();
    return "";
}

}  // namespace kavri
