/*
 * The abort popup, with its layout built in code. loadView registers the builder under the nib
 * name and then loads the view. The builder connects the outlets and button actions. viewDidLoad
 * records telemetry and styles the card from the texts stored by setTitles. The left button
 * records the answer, possibly a cancel event, and runs the action once the dismissal completes;
 * the right button only records the answer and dismisses.
 */
#include "screens/popup/PopupViewController.hpp"

#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/popup/PopupLayout.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

namespace {

std::vector<std::shared_ptr<platform::View>> buildPopupViewControllerLayout(platform::Object* owner) {
    // No message label for this popup, only the title and the two buttons.
    auto parts = PopupLayout::makeTwoButtonCard(PopupViewController::nibName, false);
    // An owner that is not a PopupViewController still gets the views, but with no outlets or
    // actions connected.
    if (auto* popup = dynamic_cast<PopupViewController*>(owner)) popup->connect(parts);
    return {parts.root};
}

}  // namespace

PopupViewController::PopupViewController() : TwoButtonPopupViewController(nibName) {}

void PopupViewController::loadView() {
    // Registered on every load, before the base class loads the view.
    OverlayLayouts::registerLayout(nibName, buildPopupViewControllerLayout);
    platform::ViewController::loadView();
}

void PopupViewController::setTitles(const std::string& mainTitle, const std::string& leftButtonTitle,
                                    const std::string& righButttonTitle) {
    this->mainTitle = mainTitle;
    this->leftButtonTitle = leftButtonTitle;
    this->rightButtonTitle = righButttonTitle;
}

void PopupViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    KavriTelvane::shared().recordEvent("Abort_popup shown");
    // The timed event starts here and ends in viewDidDisappear, so it spans the popup's time on
    // screen.
    KavriTelvane::shared().startEvent("TS_Abort_popup");
    styleCard(FontFace::Regular);
}

void PopupViewController::viewDidDisappear(bool animated) {
    platform::ViewController::viewDidDisappear(animated);
    KavriTelvane::shared().endEvent("TS_Abort_popup");
}

void PopupViewController::onLeftButtonClick() {
    KavriTelvane::shared().recordEvent("Abort_popup yes cancel");
    // The cancel event names the step only when this is the abort question as the builder
    // asked it; a text that changed since is some other question.
    if (mainTitle &&
        *mainTitle == KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_abort_message)) {
        KavriTelvane::shared().recordCancelEvent();
    }
    // The handler is copied into the completion, so the action runs only after the popup has gone,
    // and only if one was set.
    dismiss(false, [handler = actionButtonClickHandler] {
        if (handler) handler();
    });
}

void PopupViewController::onRightButtonClick() {
    KavriTelvane::shared().recordEvent("Abort_popup no");
    dismiss(false);
}

}  // namespace kavri
