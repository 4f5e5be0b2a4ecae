/*
 * Builds the feedback card's view tree in code, registers it under its name, and styles and fills
 * it. initCommon sets white text in size-dependent fonts and picks an animated or a static warning
 * icon. applyMessage writes a server message's texts into the labels. The card opts out of the
 * rounded card's minimum height. initCommon dereferences the outlets, so the layout must have
 * filled them first.
 */
#include "screens/ident_view/base_view/KavriUserFeedbackView.hpp"

#include "basics/Trimming.hpp"
#include "platform/ui/Nib.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "screens/ident_view/message/MessageTexts.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/extension/UIImageViewExtension.hpp"
#include "theme/extension/UIViewExtension.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

using nib_layout::place;

constexpr double kPadding = 16;

/// The icon centred at the top, the title and the message below it.
std::vector<std::shared_ptr<platform::View>> buildUserFeedbackViewLayout(platform::Object* owner) {
    auto content = std::make_shared<platform::View>();
    auto icon = place(*content, std::make_shared<platform::ImageView>());
    icon->contentMode = platform::ContentMode::scaleAspectFit;
    auto title = nib_layout::centredText(*content, kPadding);
    auto message = nib_layout::centredText(*content, kPadding);
    // The stack is the icon (40 × 40, 16 points from the top), the title 12 points below it, and
    // the message 8 points below the title. The message's bottom stays at least 16 points above
    // the card's bottom, so spare height collects under the message.
    platform::LayoutConstraint::activate(
        {icon->topAnchor().constraint(content->topAnchor(), kPadding),
         icon->centerXAnchor().constraint(content->centerXAnchor()), icon->widthAnchor().constraint(40),
         icon->heightAnchor().constraint(40), title->topAnchor().constraint(icon->bottomAnchor(), 12),
         message->topAnchor().constraint(title->bottomAnchor(), 8),
         message->bottomAnchor().constraintLessThanOrEqual(content->bottomAnchor(), -kPadding)});
    if (auto* view = dynamic_cast<KavriUserFeedbackView*>(owner)) {
        view->contentView = content;
        view->iconWarning = icon;
        view->titleView = title;
        view->messageView = message;
    }
    return {content};
}

const bool userFeedbackViewRegistered =
    (platform::Nib::registerNib("KavriUserFeedbackView", buildUserFeedbackViewLayout), true);

// Small phone screens get 16-point text and other screens 18, for both labels.
double textSize() {
    return UIScreenExtension::isSmallPhoneScreen() ? 16 : 18;
}

}  // namespace

int KavriUserFeedbackView::minHeight() const {
    return 0;
}

void KavriUserFeedbackView::initCommon() {
    KavriRoundedBottomView::initCommon();
    accessibilityIdentifier = "KavriUserFeedbackView";
    const auto white = KavriStyle::color(KavriStyle::Color::White);
    titleView->setTextColor(white);
    titleView->setFont(FontFaces::toFont(FontFace::Bold, textSize()));
    messageView->setTextColor(white);
    messageView->setFont(FontFaces::toFont(FontFace::Regular, textSize()));
    const auto warning = KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_global_animationUrl_warning);
    // An absent or empty animation location falls back to the named static image, coloured white.
    if (warning && !warning->empty()) {
        lottieIconWarning = UIViewExtension::showNewLottieViewAt(iconWarning, *warning, false,
                                                                 KavriStyle::color(KavriStyle::Color::Error), nullptr);
    } else {
        UIImageViewExtension::loadStyledImage(*iconWarning, "KAVRI_Warning", KavriStyle::Color::White);
    }
}

void KavriUserFeedbackView::applyMessage(const Message& message) {
    const auto title = trimmed(MessageTexts::text(message.key), Blanks::whitespaceAndNewlines);
    const auto description = trimmed(MessageTexts::text(message._description), Blanks::whitespaceAndNewlines);
    // The message font is reset on each call because the branches below give the labels different
    // roles.
    messageView->setFont(FontFaces::toFont(FontFace::Regular, textSize()));
    // Example: title "A" with an empty description leaves the title label empty and shows "A" in
    // the message label. With both texts empty, neither label shows anything.
    if (title.empty() || description.empty()) {
        titleView->setText("");
        messageView->setText(title.empty() ? description : title);
    } else {
        // Both events are recorded on every call that has both texts, not once per card.
        KavriTelvane::shared().recordEvent("User Feedback started*");
        KavriTelvane::shared().recordEvent("UserFeedback*", title);
        titleView->setText(title);
        messageView->setText(description);
        titleView->setFont(FontFaces::toFont(FontFace::Bold, textSize()));
    }
    // The animation view is moved back over the static icon, whose frame may have changed as the
    // texts changed.
    if (lottieIconWarning) lottieIconWarning->setFrame(iconWarning->frame());
}

}  // namespace kavri
