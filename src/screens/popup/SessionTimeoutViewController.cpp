/*
 * The session-timeout popup: a card with one message and one OK button, built in code. loadView
 * registers the builder under the nib name and then loads the view. The builder places the views,
 * names them and, when its owner is this controller, connects the weak outlets and the OK action.
 * viewDidLoad styles the card, title, button and dimming, and fills in the texts. Tapping OK
 * dismisses the popup and then calls the stored abort action.
 */
#include "screens/popup/SessionTimeoutViewController.hpp"

#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "screens/popup/PopupLayout.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

using Role = KavriStyle::Color;
using Keys = KavriTextService::Keys;

namespace {

std::vector<std::shared_ptr<platform::View>> buildSessionTimeoutViewControllerLayout(platform::Object* owner) {
    std::shared_ptr<platform::View> overlay;
    auto root = PopupLayout::makeRoot(overlay);
    auto card = PopupLayout::makeCard(*root);
    // The title is inset 20 points from the card's sides, matching the OK button below it.
    auto title = nib_layout::centredText(*card, 20);
    auto ok = nib_layout::place(*card, KavriPrimaryButton::fromLayout({}));
    ok->setButtonHeight(KavriPrimaryButton::defaultHeight);  // the corners for the height it gets
    nib_layout::pinSides(*ok, *card, 20);
    // Stacks the title 28 points below the card's top and OK 24 points below the title. OK has the
    // default height and sits 20 points above the card's bottom, so the card's height follows the
    // title's wrapped height.
    platform::LayoutConstraint::activate({title->topAnchor().constraint(card->topAnchor(), 28),
                                          ok->topAnchor().constraint(title->bottomAnchor(), 24),
                                          ok->heightAnchor().constraint(KavriPrimaryButton::defaultHeight),
                                          ok->bottomAnchor().constraint(card->bottomAnchor(), -20)});
    overlay->accessibilityIdentifier = "SessionTimeoutViewController.overlayView";
    card->accessibilityIdentifier = "SessionTimeoutViewController.containerView";
    title->accessibilityIdentifier = "SessionTimeoutViewController.titleLabel";
    ok->accessibilityIdentifier = "SessionTimeoutViewController.okButton";
    // The outlets are weak; the returned root is what keeps the views alive.
    if (auto* popup = dynamic_cast<SessionTimeoutViewController*>(owner)) {
        popup->containerView = card;
        popup->titleLabel = title;
        popup->overlayView = overlay;
        popup->okButton = ok;
        // The action holds the controller weakly, so a tap after the controller is gone does
        // nothing.
        ok->addTarget(popup, PopupLayout::action(*popup, &SessionTimeoutViewController::didTapOkButton),
                      platform::touchUpInside);
    }
    return {root};
}

}  // namespace

SessionTimeoutViewController::SessionTimeoutViewController(AbortAction abort)
    : platform::ViewController(nibName), abort_(std::move(abort)) {}

void SessionTimeoutViewController::loadView() {
    OverlayLayouts::registerLayout(nibName, buildSessionTimeoutViewControllerLayout);
    platform::ViewController::loadView();
}

void SessionTimeoutViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    // Replaces makeCard's corner radius with 10 points and adds a 1-point border in a light grey
    // of 97/255.
    auto& layer = *containerView.lock()->layer();
    layer.cornerRadius = 10;
    layer.borderWidth = 1;
    layer.borderColor = platform::Color::white(97.0 / 255);
    auto title = titleLabel.lock();
    // 20.01 points on small phone screens, 22 otherwise.
    title->setFont(FontFaces::toFont(FontFace::Regular, UIScreenExtension::isSmallPhoneScreen() ? 20.01 : 22));
    title->setText(KavriTextService::shared().text(Keys::kavri_platform_session_timeout_message));
    title->setTextColor(KavriStyle::color(Role::Primary_Header));
    okButton.lock()->setTitle(KavriTextService::shared().text(Keys::kavri_platform_session_timeout_button),
                              platform::stateNormal);
    // Dims the screen with the background colour at 50% opacity.
    overlayView.lock()->setBackgroundColor(KavriStyle::color(Role::Background).withAlphaComponent(0.5));
}

void SessionTimeoutViewController::didTapOkButton() {
    dismiss(false);
    // No reason is passed, and false leaves out the REST cancel call. Nothing happens if no abort
    // action was given.
    if (abort_) abort_(std::nullopt, false);
}

}  // namespace kavri
