/*
 * Builds the bottom card that shows a message above a continue button, and styles the message. The
 * builder places a centred label and a primary button in the content view, then sets the owner's
 * outlets when the owner is this class. The setters store their value even when the outlets are
 * missing. setContinueButtonTitle copies the stored title to every button state it sets.
 */
#include "screens/ident_view/base_view/KavriMessageButtonBottomView.hpp"

#include "platform/ui/Nib.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

using nib_layout::pinSides;
using nib_layout::place;

// The layout stacks the message 20 below the top and the button at least 15 below the message. The
// button is inset 15 at its sides and bottom, at the bottom slot's fixed height.
std::vector<std::shared_ptr<platform::View>> buildMessageButtonBottomViewLayout(platform::Object* owner) {
    auto content = std::make_shared<platform::View>();
    auto message = nib_layout::centredText(*content, 20);
    auto button = place(*content, KavriPrimaryButton::fromLayout({}));
    button->setButtonHeight(KavriRoundedBottomView::SUBVIEW_BOTTOM_HEIGHT);  // the corners for the height it gets
    // The same 15 is reused below, as the gap between the button's bottom and the card's bottom.
    pinSides(*button, *content, KavriMessageButtonBottomView::SUBVIEW_BOTTOM_PADDING);
    platform::LayoutConstraint::activate(
        {message->topAnchor().constraint(content->topAnchor(), 20),
         button->topAnchor().constraintGreaterThanOrEqual(message->bottomAnchor(), 15),
         button->heightAnchor().constraint(KavriRoundedBottomView::SUBVIEW_BOTTOM_HEIGHT),
         button->bottomAnchor().constraint(content->bottomAnchor(),
                                           -KavriMessageButtonBottomView::SUBVIEW_BOTTOM_PADDING)});
    if (auto* view = dynamic_cast<KavriMessageButtonBottomView*>(owner)) {
        view->contentView = content;
        view->messageView = message;
        view->continueButton = button;
    }
    return {content};
}

const bool messageButtonBottomViewRegistered =
    (platform::Nib::registerNib("KavriMessageButtonBottomView", buildMessageButtonBottomViewLayout), true);

}  // namespace

void KavriMessageButtonBottomView::initCommon() {
    KavriRoundedBottomView::initCommon();
    messageView->setTextColor(KavriStyle::color(KavriStyle::Color::Message));
    // The message is Regular 18 on a small phone screen and 20 otherwise.
    messageView->setFont(FontFaces::toFont(FontFace::Regular, UIScreenExtension::isSmallPhoneScreen() ? 18 : 20));
}

void KavriMessageButtonBottomView::setMessage(std::optional<std::string> message) {
    nib_layout::setText(message_, std::move(message), messageView);
}

void KavriMessageButtonBottomView::setContinueButtonTitle(std::optional<std::string> title) {
    continueButtonTitle_ = std::move(title);
    // Without the button outlet only the stored title changes.
    if (!continueButton) return;
    // The same title goes to each listed state, so the text does not change while the button is
    // pressed, disabled or focused.
    for (auto state :
         {platform::stateNormal, platform::stateDisabled, platform::stateFocused, platform::stateHighlighted}) {
        continueButton->setTitle(continueButtonTitle_, state);
    }
}

}  // namespace kavri
