/*
 * Builds and runs a popup with a header, a message and two buttons. loadView registers a
 * code-built layout under the nib name before the base class loads it. The builder creates the
 * card through PopupLayout, stores its views in the controller's weak outlets and connects both
 * buttons. viewDidLoad then applies the texts kept by setTitles, styles the labels and buttons,
 * and dims the backdrop.
 */
#include "presentation/elements/popup/PopupWithHeaderViewController.hpp"

#include "presentation/KavriFontAssets.hpp"
#include "presentation/KavriStyle.hpp"
#include "presentation/elements/popup/PopupLayout.hpp"
#include "presentation/ident_view/base_overlay/OverlayLayouts.hpp"

namespace kavri {

using Role = KavriStyle::Color;

namespace {

// Gets the object that is loading the layout. Only a PopupWithHeaderViewController receives the
// outlets and button targets; any other owner just gets the root view.
std::vector<std::shared_ptr<platform::View>> buildLayout(platform::Object* owner) {
    auto parts = PopupLayout::makeTwoButtonCard(PopupWithHeaderViewController::nibName, true);
    if (auto* popup = dynamic_cast<PopupWithHeaderViewController*>(owner)) {
        popup->messageLabel = parts.messageLabel;
        popup->heightOfButtonsConstraint = parts.heightOfButtonsConstraint;
        popup->buttonsView = parts.buttonsView;
        popup->titleLabel = parts.titleLabel;
        popup->overlayView = parts.overlayView;
        popup->buttonLeft = parts.buttonLeft;
        popup->buttonRight = parts.buttonRight;
        // Both buttons fire on touch-up inside and call the controller's click methods through
        // PopupLayout::action.
        parts.buttonLeft->addTarget(popup,
                                    PopupLayout::action(*popup, &PopupWithHeaderViewController::onLeftButtonClick),
                                    platform::touchUpInside);
        parts.buttonRight->addTarget(popup,
                                     PopupLayout::action(*popup, &PopupWithHeaderViewController::onRightButtonClick),
                                     platform::touchUpInside);
    }
    return {parts.root};
}

}  // namespace

PopupWithHeaderViewController::PopupWithHeaderViewController() : platform::ViewController(nibName) {}

void PopupWithHeaderViewController::loadView() {
    // Registration must come before the base loadView so that the builder is found under nibName
    // when the layout loads. Each load registers the same builder again.
    OverlayLayouts::registerLayout(nibName, buildLayout);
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
    // Requires that the builder has already filled the outlets. The views are kept alive by the
    // view hierarchy, not by these weak pointers.
    auto title = titleLabel.lock();
    title->setFont(FontFaces::toFont(FontFace::Bold, 20.01));
    // A text that was never set shows as an empty string.
    title->setText(mainTitle.value_or(""));
    title->setTextColor(KavriStyle::color(Role::Primary_Header));
    auto body = messageLabel.lock();
    body->setFont(FontFaces::toFont(FontFace::Regular, 14));
    body->setText(message.value_or(""));
    body->setTextColor(KavriStyle::color(Role::Text));
    PopupLayout::setButtonTitle(*buttonLeft.lock(), leftButtonTitle, Role::Secondary_Button_Text);
    PopupLayout::setButtonTitle(*buttonRight.lock(), rightButtonTitle, Role::Primary_Button_Text);
    // The background colour at half alpha dims the screen behind the card.
    overlayView.lock()->setBackgroundColor(KavriStyle::color(Role::Background).withAlphaComponent(0.5));
    adjustLayoutOfButtons();
}

void PopupWithHeaderViewController::onLeftButtonClick() {
    dismiss(false);
}

void PopupWithHeaderViewController::onRightButtonClick() {
    // The handler runs as soon as the dismissal is requested; dismiss is given no completion to
    // wait for.
    dismiss(false);
    if (actionButtonClickHandler) actionButtonClickHandler();
}

void PopupWithHeaderViewController::adjustLayoutOfButtons() {
    PopupLayout::adjustButtons(*buttonLeft.lock(), *buttonRight.lock(), heightOfButtonsConstraint.lock().get(),
                               buttonsView.lock().get());
}

}  // namespace kavri
