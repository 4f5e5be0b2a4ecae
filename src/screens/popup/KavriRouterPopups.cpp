#include "screens/popup/KavriRouterPopups.hpp"

#include "kavri/KavriSDK.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Window.hpp"
#include "screens/popup/AbortPopupBuilder.hpp"
#include "screens/popup/CameraSettingPopupBuilder.hpp"
#include "screens/popup/SessionTimeoutViewController.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

using Keys = KavriTextService::Keys;

namespace {

/// Presents `popup` over the current context on the top-most controller, not animated. A
/// controller that is still coming in cannot present yet, and the identification screen asks for
/// the camera (and so may need the camera popup) while its own presentation is under way: the
/// popup then goes up once that presentation has ended, on whatever is top-most by then.
void presentOverTopMost(const std::shared_ptr<platform::ViewController>& popup) {
    popup->modalPresentationStyle = platform::ModalPresentationStyle::overCurrentContext;
    auto top = platform::Application::shared().topMostViewController();
    if (!top) return;
    top->whenTransitionEnds([popup] {
        if (auto settled = platform::Application::shared().topMostViewController()) settled->present(popup, false);
    });
}

}  // namespace

KavriRouterPopups::KavriRouterPopups(AbortAction abort) : abort_(std::move(abort)) {}

void KavriRouterPopups::showAbortPopup(bool enableSendAPICancel) {
    auto builder = std::make_shared<AbortPopupBuilder>(abort_);
    builder->setEnableSendAPICancel(enableSendAPICancel);
    std::shared_ptr<PopupViewController> popup;
    if (KavriSDK::shared().config().shouldChooseAbortReasonByUser) {
        // Runs once the abort popup has gone, so the reason popup lands on the screen below.
        popup = builder->buildNormaAbortPopup([builder] { presentOverTopMost(builder->buildReasonAbortPopup()); });
    } else {
        popup = builder->buildNormaAbortPopup();
    }
    presentOverTopMost(popup);
}

void KavriRouterPopups::showNoConnectionPopup() {
    if (*isPopupShown_) return;
    auto& texts = KavriTextService::shared();
    auto alert = std::make_shared<platform::AlertController>(
        "", texts.localizedText(Keys::kavri_platform_error_noConnection), platform::AlertControllerStyle::alert);
    alert->addAction({texts.localizedText(Keys::kavri_platform_error_ok), platform::AlertActionStyle::defaultStyle,
                      [shown = isPopupShown_](const platform::AlertAction&) { *shown = false; }});
    auto top = platform::Application::shared().topMostViewController();
    if (!top) return;
    top->present(alert, true);
    // A presentation that was refused (no screen, or another one still under way) leaves the
    // flag down, so that the next loss of the connection is told; one asked of a screen on its way
    // out goes up once that screen has gone.
    *isPopupShown_ = alert->presentingViewController() != nullptr || top->isBeingDismissed();
}

void KavriRouterPopups::showCameraSettingPopup() {
    presentOverTopMost(CameraSettingPopupBuilder().build());
}

void KavriRouterPopups::showSessionTimeoutPopup() {
    presentOverTopMost(std::make_shared<SessionTimeoutViewController>(abort_));
}

}  // namespace kavri
