/*
 * Shows server feedback messages in a rounded card pinned to the bottom of the screen and keeps
 * the message queue moving on a timer. The card holds a warning icon, a bold title and a regular
 * description. applyMessage() fills it from MessageTexts, and fills only the description label
 * when just one of the two texts is present. The overlay builds a fresh root and card on each
 * createView(). apply() swaps the message. onShow() writes the message into the card, slides it up
 * and, after the message's displayDuration in milliseconds, posts processNextMessage on the main
 * queue.
 */
#include "presentation/ident_view/message/KavriMessageOverlayV1.hpp"

#include "basics/KavriNotificationCenter.hpp"
#include "basics/Trimming.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "presentation/KavriFontAssets.hpp"
#include "presentation/KavriStyle.hpp"
#include "presentation/extension/UIImageViewExtension.hpp"
#include "presentation/helper/UIScreenExtension.hpp"
#include "presentation/ident_view/base_overlay/OverlayLayouts.hpp"
#include "presentation/ident_view/message/MessageTexts.hpp"
#include "services/KavriTelvane.hpp"

namespace kavri {

namespace {

// Used for the leading edge only; because the card is also centred horizontally, the trailing gap
// comes out the same.
constexpr double kSideInset = 20;
// Used as a negative constant, so the card's bottom sits this far above the safe area's bottom.
constexpr double kAboveSafeArea = 30;
constexpr double kPadding = 16;

// 16 points on small phone screens and 18 otherwise, for both the title and the description.
double textSize() {
    return UIScreenExtension::isSmallPhoneScreen() ? 16 : 18;
}

// The card never gets shorter than 120 points on small screens, 150 on medium ones and 200 on the
// rest; longer texts can make it taller.
double minimumCardHeight() {
    if (UIScreenExtension::isSmallPhoneScreen()) return 120;
    return UIScreenExtension::isMediumPhoneScreen() ? 150 : 200;
}

}  // namespace

KavriUserFeedbackView::KavriUserFeedbackView()
    : iconWarning(std::make_shared<platform::ImageView>()),
      titleView(std::make_shared<platform::Label>()),
      messageView(std::make_shared<platform::Label>()) {
    // The dark, semi-transparent rounded look of the bottom cards.
    setBackgroundColor(platform::Color::rgba(30.0 / 255, 30.0 / 255, 30.0 / 255, 0.8));
    layer()->cornerRadius = 8;
    // Clipping makes the subviews follow the 8-point rounded corners.
    setClipsToBounds(true);
    accessibilityIdentifier = "KavriUserFeedbackView";
    titleView->setNumberOfLines(0);
    messageView->setNumberOfLines(0);
    for (const auto& label : {titleView, messageView}) label->setTextColor(KavriStyle::color(KavriStyle::Color::White));
    titleView->setFont(FontFaces::toFont(FontFace::Bold, textSize()));
    messageView->setFont(FontFaces::toFont(FontFace::Regular, textSize()));
    // The icon is loaded as a styled image tinted white, matching the label colour.
    UIImageViewExtension::loadStyledImage(*iconWarning, "KAVRI_Warning", KavriStyle::Color::White);
    for (const auto& part : std::vector<std::shared_ptr<platform::View>>{iconWarning, titleView, messageView}) {
        // Autoresizing is switched off so that only the constraints set in createView position
        // these parts.
        part->translatesAutoresizingMaskIntoConstraints = false;
        addSubview(part);
    }
}

void KavriUserFeedbackView::applyMessage(const Message& message) {
    // The title comes from the message key and the description from _description, both looked up
    // as text and trimmed at both ends.
    const auto title = trimmed(MessageTexts::text(message.key), Blanks::whitespaceAndNewlines);
    const auto description = trimmed(MessageTexts::text(message._description), Blanks::whitespaceAndNewlines);
    // Reset to regular first, because the one-text branch below shows its text in messageView with
    // that font.
    messageView->setFont(FontFaces::toFont(FontFace::Regular, textSize()));
    // When only one text is present, it goes into the description label and the title is blanked;
    // for example, title "Hold still" with an empty description shows "Hold still" in regular
    // type. No analytics event is recorded in that case.
    if (title.empty() || description.empty()) {
        titleView->setText("");
        messageView->setText(title.empty() ? description : title);
        return;
    }
    // The two analytics events are recorded only for messages that have both a title and a
    // description.
    KavriTelvane::shared().recordEvent("User Feedback started*");
    KavriTelvane::shared().recordEvent("UserFeedback*", title);
    titleView->setText(title);
    messageView->setText(description);
    titleView->setFont(FontFaces::toFont(FontFace::Bold, textSize()));
}

KavriMessageOverlayV1::KavriMessageOverlayV1(std::shared_ptr<Message> message) : message(std::move(message)) {}

std::shared_ptr<platform::View> KavriMessageOverlayV1::createView(const platform::Rect& frame) {
    // Each showing replaces the root and the card; the older ones are no longer referenced by this
    // overlay.
    view = OverlayLayouts::makeRoot();
    view->setFrame(frame);
    bottomView = std::make_shared<KavriUserFeedbackView>();
    bottomView->translatesAutoresizingMaskIntoConstraints = false;
    view->addSubview(bottomView);
    auto& card = *bottomView;
    // The icon is 40 by 40 points and sits 16 points below the card's top. The title sits 12
    // points below the icon and the description 8 below the title. The description's bottom is
    // only bounded by the card's bottom, which lets the minimum height win for short texts.
    platform::LayoutConstraint::activate({
        card.centerXAnchor().constraint(view->centerXAnchor()),
        card.leadingAnchor().constraint(view->leadingAnchor(), kSideInset),
        card.bottomAnchor().constraint(view->safeAreaLayoutGuide().bottomAnchor(), -kAboveSafeArea),
        card.heightAnchor().constraintGreaterThanOrEqual(minimumCardHeight()),
        card.iconWarning->topAnchor().constraint(card.topAnchor(), kPadding),
        card.iconWarning->centerXAnchor().constraint(card.centerXAnchor()),
        card.iconWarning->widthAnchor().constraint(40),
        card.iconWarning->heightAnchor().constraint(40),
        card.titleView->topAnchor().constraint(card.iconWarning->bottomAnchor(), 12),
        card.titleView->leadingAnchor().constraint(card.leadingAnchor(), kPadding),
        card.titleView->trailingAnchor().constraint(card.trailingAnchor(), -kPadding),
        card.messageView->topAnchor().constraint(card.titleView->bottomAnchor(), 8),
        card.messageView->leadingAnchor().constraint(card.titleView->leadingAnchor()),
        card.messageView->trailingAnchor().constraint(card.titleView->trailingAnchor()),
        card.messageView->bottomAnchor().constraintLessThanOrEqual(card.bottomAnchor(), -kPadding),
    });
    return view;
}

void KavriMessageOverlayV1::apply(const std::shared_ptr<Message>& newMessage, const std::shared_ptr<LocalMessage>&) {
    // A null message is ignored, and the current one stays.
    if (!newMessage) return;
    message = newMessage;
    // Before createView() there is no card; the stored message is then written in by onShow().
    if (bottomView) bottomView->applyMessage(*message);
}

void KavriMessageOverlayV1::onShow(const std::shared_ptr<KavriServiceBase>&) {
    if (message && bottomView) bottomView->applyMessage(*message);
    if (view) slideUp();
    if (!message) return;
    // displayDuration is read as milliseconds. The closure captures nothing, so the post happens
    // even if the overlay has been released, and each onShow() schedules one more post.
    platform::DispatchQueue::main().asyncAfter(platform::milliseconds(message->displayDuration), [] {
        KavriNotificationCenter::shared().post(Notifications::processNextMessage, nullptr);
    });
}

}  // namespace kavri
