/*
 * Builds the review bottom card's layout in code, registers it under the view's nib name, styles
 * its labels and stores the texts the presenting screen sets. setContinueButtonTitle and
 * setRetakeImageUrl store their value first and push it to the outlet only when the outlet exists.
 * The message and retake title go with their stored field and label to nib_layout::setText. The
 * getters return the stored values whether or not an outlet took them.
 */
#include "screens/ident_view/segmentation/KavriPreviewDocMessageBottomView.hpp"

#include "platform/ui/Nib.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

using nib_layout::place;

constexpr double sidePadding = 15;
constexpr double retakeHeight = 40;
constexpr double retakeIconSize = 32;
constexpr double retakeIconSpacing = 6;

/// The message at the top; the continue button and, centred below it, the retake link at the
/// bottom. Spare height opens between the message and the button.
std::vector<std::shared_ptr<platform::View>> buildPreviewDocMessageBottomViewLayout(platform::Object* owner) {
    auto content = std::make_shared<platform::View>();
    auto message = nib_layout::centredText(*content, 20);
    auto actions = place(*content, std::make_shared<platform::View>());
    nib_layout::pinSides(*actions, *content, 0);
    auto button = place(*actions, KavriPrimaryButton::fromLayout({}));
    button->setButtonHeight(KavriRoundedBottomView::SUBVIEW_BOTTOM_HEIGHT);  // the corners for the height it gets
    nib_layout::pinSides(*button, *actions, sidePadding);
    // The retake link is a plain control around the icon and its label, so icon and text together
    // form one tap target.
    auto retake = place(*actions, std::make_shared<platform::Control>());
    auto icon = place(*retake, KavriLottieButton::createNewButton(""));
    icon->isUserInteractionEnabled = false;
    auto retakeText = place(*retake, std::make_shared<platform::Label>());
    // Vertically, the message sits 20 below the top and the actions at least 15 below it and 10
    // above the bottom, so spare height opens above the actions. Inside the actions, the button is
    // at the top and the retake link sits 8 below it, 40 high and reaching the bottom, so the
    // actions are the button height plus 48 tall. The link is centred, stays at least 15 from the
    // leading edge, and its width is the 32 icon plus 6 spacing plus the label.
    platform::LayoutConstraint::activate(
        {message->topAnchor().constraint(content->topAnchor(), 20),
         actions->topAnchor().constraintGreaterThanOrEqual(message->bottomAnchor(), 15),
         actions->bottomAnchor().constraint(content->bottomAnchor(), -10),
         button->topAnchor().constraint(actions->topAnchor()),
         button->heightAnchor().constraint(KavriRoundedBottomView::SUBVIEW_BOTTOM_HEIGHT),
         retake->topAnchor().constraint(button->bottomAnchor(), 8), retake->heightAnchor().constraint(retakeHeight),
         retake->bottomAnchor().constraint(actions->bottomAnchor()),
         retake->centerXAnchor().constraint(actions->centerXAnchor()),
         retake->leadingAnchor().constraintGreaterThanOrEqual(actions->leadingAnchor(), sidePadding),
         icon->leadingAnchor().constraint(retake->leadingAnchor()),
         icon->centerYAnchor().constraint(retake->centerYAnchor()), icon->widthAnchor().constraint(retakeIconSize),
         icon->heightAnchor().constraint(retakeIconSize),
         retakeText->leadingAnchor().constraint(icon->trailingAnchor(), retakeIconSpacing),
         retakeText->trailingAnchor().constraint(retake->trailingAnchor()),
         retakeText->centerYAnchor().constraint(retake->centerYAnchor())});
    // Outlets are filled only when the owner is this view type; any other owner gets the views
    // with no outlets set.
    if (auto* view = dynamic_cast<KavriPreviewDocMessageBottomView*>(owner)) {
        view->contentView = content;
        view->messageView = message;
        view->bottomView = actions;
        view->continueButton = button;
        view->retakeContainerView = retake;
        view->retakeIconView = icon;
        view->retakeLableView = retakeText;
    }
    return {content};
}

const bool previewDocMessageBottomViewRegistered =
    (platform::Nib::registerNib("KavriPreviewDocMessageBottomView", buildPreviewDocMessageBottomViewLayout), true);

}  // namespace

void KavriPreviewDocMessageBottomView::initCommon() {
    KavriRoundedBottomView::initCommon();
    const bool small = UIScreenExtension::isSmallPhoneScreen();
    // Expects the layout outlets to be filled already, since these lines use them without
    // checking.
    messageView->setTextColor(KavriStyle::color(KavriStyle::Color::Message));
    messageView->setFont(FontFaces::toFont(FontFace::Regular, small ? 18 : 20));
    retakeLableView->setTextColor(KavriStyle::color(KavriStyle::Color::Message));
    // The retake label uses the bold face and the message the regular one, with 18 points for both
    // on small phone screens.
    retakeLableView->setFont(FontFaces::toFont(FontFace::Bold, small ? 18 : 20.01));
}

void KavriPreviewDocMessageBottomView::setContinueButtonTitle(std::optional<std::string> title) {
    continueButtonTitle_ = std::move(title);
    if (!continueButton) return;
    for (auto state :
         {platform::stateNormal, platform::stateDisabled, platform::stateFocused, platform::stateHighlighted}) {
        continueButton->setTitle(continueButtonTitle_, state);
    }
}

void KavriPreviewDocMessageBottomView::setRetakeTitle(std::optional<std::string> title) {
    nib_layout::setText(retakeTitle_, std::move(title), retakeLableView);
}

void KavriPreviewDocMessageBottomView::setMessage(std::optional<std::string> message) {
    nib_layout::setText(message_, std::move(message), messageView);
}

void KavriPreviewDocMessageBottomView::setRetakeImageUrl(std::optional<std::string> fileOrUrl) {
    retakeImageUrl_ = std::move(fileOrUrl);
    // The icon loads the new value only when the icon outlet exists; the value is stored either
    // way.
    if (retakeImageUrl_ && retakeIconView) retakeIconView->setFileUrl(*retakeImageUrl_);
}

}  // namespace kavri
