/*
 * A header-and-message popup, with its layout built in code. loadView registers the builder and
 * then loads the view. The builder connects the shared outlets and actions, plus the message
 * label. viewDidLoad fills the message, then styles the card with a bold title; that styling also
 * sizes the buttons. The left button only dismisses, while the right one dismisses and then runs
 * the action straight away.
 */
#include "screens/popup/PopupWithHeaderViewController.hpp"

#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/popup/PopupLayout.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {

using Role = KavriStyle::Color;

namespace {

std::vector<std::shared_ptr<platform::View>> buildPopupWithHeaderViewControllerLayout(platform::Object* owner) {
    // True asks for the message label between the title and the buttons.
    auto parts = PopupLayout::makeTwoButtonCard(PopupWithHeaderViewController::nibName, true);
    if (auto* popup = dynamic_cast<PopupWithHeaderViewController*>(owner)) {
        popup->connect(parts);
        // The message label is the one outlet connect does not set; it is held weakly, like the
        // others.
        popup->messageLabel = parts.messageLabel;
    }
    return {parts.root};
}

}  // namespace

PopupWithHeaderViewController::PopupWithHeaderViewController() : TwoButtonPopupViewController(nibName) {}

void PopupWithHeaderViewController::loadView() {
    OverlayLayouts::registerLayout(nibName, buildPopupWithHeaderViewControllerLayout);
    platform::ViewController::loadView();
}

void PopupWithHeaderViewController::setTitles(const std::string& mainTitle, const std::string& message,
                                              const std::string& leftButtonTitle, const std::string& righButttonTitle) {
    this->mainTitle = mainTitle;
    this->message = message;
    this->leftButtonTitle = leftButtonTitle;
    this->rightButtonTitle = righButttonTitle;
}

void PopupWithHeaderViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    // The builder set this outlet, so the lock is expected to succeed. An unset message shows as
    // empty text.
    auto body = messageLabel.lock();
    body->setFont(FontFaces::toFont(FontFace::Regular, 14));
    body->setText(message.value_or(""));
    body->setTextColor(KavriStyle::color(Role::Text));
    // Runs last, so the buttons are measured after their titles are in place.
    styleCard(FontFace::Bold);
}

void PopupWithHeaderViewController::onLeftButtonClick() {
    dismiss(false);
}

void PopupWithHeaderViewController::onRightButtonClick() {
    // The action is called right after dismiss is requested, not in a completion, so it runs while
    // the popup may still be on screen.
    dismiss(false);
    if (actionButtonClickHandler) actionButtonClickHandler();
}

}  // namespace kavri
