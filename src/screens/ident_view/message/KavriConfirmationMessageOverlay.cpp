/*
 * Shows the server's confirmation question as a card over a half-transparent black screen and
 * turns the two button taps into the message queue's next step. createView loads the registered
 * layout, which fills the weak outlets and hooks up the buttons, then styles the card, icon and
 * labels. onShow fills the texts from `message`, records analytics and slides the card up. Each
 * answer first takes the overlay off screen, which runs cleanup and ends the timed analytics
 * event, and then posts to the notification center.
 */
#include "screens/ident_view/message/KavriConfirmationMessageOverlay.hpp"

#include "basics/KavriNotificationCenter.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/message/MessageTexts.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/KavriOCRConfirmationService.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/UIImageViewExtension.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

constexpr double kMargin = 20;
constexpr double kConfirmationMessageOverlayButtonHeight = 50;

// A card at the bottom of a dimmed screen: icon, title, message, then the two buttons.
std::vector<std::shared_ptr<platform::View>> buildConfirmationMessageOverlayLayout(platform::Object* owner) {
    auto root = std::make_shared<platform::View>();
    root->setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.5));
    auto card = std::make_shared<platform::View>();
    card->setBackgroundColor(KavriStyle::color(KavriStyle::Color::White));
    auto icon = std::make_shared<platform::ImageView>();
    auto title = std::make_shared<platform::Label>();
    auto text = std::make_shared<platform::Label>();
    auto primary = std::make_shared<KavriPrimaryButton>();
    // The ghost button takes its corner radius from the height it is made with, as from a layout.
    auto ghost = std::make_shared<KavriGhostButton>(platform::Rect(0, 0, 0, kConfirmationMessageOverlayButtonHeight));
    title->setNumberOfLines(0);
    text->setNumberOfLines(0);
    primary->accessibilityIdentifier = "KavriConfirmationMessageOverlay.confirmButton";
    ghost->accessibilityIdentifier = "KavriConfirmationMessageOverlay.rejectButton";
    root->addSubview(card);
    // Every part, the card included, is laid out by constraints; all parts except the card go
    // inside it.
    for (const auto& part : std::vector<std::shared_ptr<platform::View>>{card, icon, title, text, primary, ghost}) {
        part->translatesAutoresizingMaskIntoConstraints = false;
        if (part != card) card->addSubview(part);
    }
    auto guide = root->safeAreaLayoutGuide();
    // The card has no height constraint. Its height follows the vertical chain 20 + 40 icon + 12 +
    // title + 8 + text + 20 + 50 + 10 + 50 + 20, which is 230 points plus both labels' heights,
    // and it sits 20 points above the safe area's bottom.
    platform::LayoutConstraint::activate({
        card->leadingAnchor().constraint(root->leadingAnchor(), kMargin),
        card->trailingAnchor().constraint(root->trailingAnchor(), -kMargin),
        card->bottomAnchor().constraint(guide.bottomAnchor(), -kMargin),
        icon->topAnchor().constraint(card->topAnchor(), kMargin),
        icon->centerXAnchor().constraint(card->centerXAnchor()),
        icon->widthAnchor().constraint(40),
        icon->heightAnchor().constraint(40),
        title->topAnchor().constraint(icon->bottomAnchor(), 12),
        title->leadingAnchor().constraint(card->leadingAnchor(), kMargin),
        title->trailingAnchor().constraint(card->trailingAnchor(), -kMargin),
        text->topAnchor().constraint(title->bottomAnchor(), 8),
        text->leadingAnchor().constraint(title->leadingAnchor()),
        text->trailingAnchor().constraint(title->trailingAnchor()),
        primary->topAnchor().constraint(text->bottomAnchor(), kMargin),
        primary->leadingAnchor().constraint(title->leadingAnchor()),
        primary->trailingAnchor().constraint(title->trailingAnchor()),
        primary->heightAnchor().constraint(kConfirmationMessageOverlayButtonHeight),
        ghost->topAnchor().constraint(primary->bottomAnchor(), 10),
        ghost->leadingAnchor().constraint(title->leadingAnchor()),
        ghost->trailingAnchor().constraint(title->trailingAnchor()),
        ghost->heightAnchor().constraint(kConfirmationMessageOverlayButtonHeight),
        ghost->bottomAnchor().constraint(card->bottomAnchor(), -kMargin),
    });
    if (auto* overlay = dynamic_cast<KavriConfirmationMessageOverlay*>(owner)) {
        overlay->iconWarning = icon;
        overlay->titleText = title;
        overlay->messageText = text;
        overlay->backgroundView = card;
        overlay->rejectButton = ghost;
        overlay->confirmButton = primary;
        // The tap handlers hold the overlay weakly, so the buttons do not keep it alive, and a tap
        // after it is gone does nothing.
        std::weak_ptr<KavriOverlayView> weakOverlay = overlay->weak_from_this();
        auto answer = [weakOverlay](bool accepts) {
            return [weakOverlay, accepts](platform::Control&) {
                auto self = std::dynamic_pointer_cast<KavriConfirmationMessageOverlay>(weakOverlay.lock());
                if (!self) return;
                // true runs didTapReject and false runs didTapConfirm, following the header's
                // naming of the two answers.
                accepts ? self->didTapReject() : self->didTapConfirm();
            };
        };
        // The primary button gets the reject answer (didTapConfirm) and the ghost button gets the
        // accept answer (didTapReject).
        primary->addTarget(overlay, answer(false), platform::touchUpInside);
        ghost->addTarget(overlay, answer(true), platform::touchUpInside);
    }
    return {root};
}

double confirmationMessageOverlayTextSize() {
    return UIScreenExtension::isSmallPhoneScreen() ? 12 : 14;
}

// Does nothing when the orchestrator has no confirmation service.
void rejectThroughOrchestrator() {
    if (auto service = KavriIdentOrchestrator::shared().ocrConfirmationService()) service->reject();
}

}  // namespace

// An empty function falls back to rejecting through the orchestrator, so rejectReadData is always
// callable.
KavriConfirmationMessageOverlay::KavriConfirmationMessageOverlay(std::function<void()> rejectReadData)
    : rejectReadData(rejectReadData ? std::move(rejectReadData) : rejectThroughOrchestrator) {}

std::shared_ptr<platform::View> KavriConfirmationMessageOverlay::createView(const platform::Rect& frame) {
    // The layout is registered on every createView before it is loaded; a null root from loadRoot
    // is passed back unstyled.
    OverlayLayouts::registerLayout("KavriConfirmationMessageOverlay", buildConfirmationMessageOverlayLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    if (!root) return root;
    // Outlets are weak and are checked before styling; any missing one is skipped.
    if (auto card = backgroundView.lock()) {
        card->layer()->borderWidth = 1;
        card->layer()->borderColor = KavriStyle::color(KavriStyle::Color::Gray1);
        card->layer()->cornerRadius = 8;
    }
    if (auto icon = iconWarning.lock())
        UIImageViewExtension::loadStyledImage(*icon, "KAVRI_Warning", KavriStyle::Color::Error);
    // Both labels get the Text colour and the 12 or 14 point size, the title in bold and the
    // message in regular.
    for (const auto& [label, face] :
         {std::pair{titleText.lock(), FontFace::Bold}, std::pair{messageText.lock(), FontFace::Regular}}) {
        if (!label) continue;
        label->setTextColor(KavriStyle::color(KavriStyle::Color::Text));
        label->setFont(FontFaces::toFont(face, confirmationMessageOverlayTextSize()));
    }
    return root;
}

void KavriConfirmationMessageOverlay::onShow(const std::shared_ptr<KavriServiceBase>&) {
    auto& analytics = KavriTelvane::shared();
    // Without a message the title key is empty. The "UserConfirmation*" event is recorded only for
    // a non-empty title, while the start event, the shown event and the breadcrumb are always
    // sent.
    const std::string title = MessageTexts::text(message ? message->title : "");
    if (!title.empty()) analytics.recordEvent("UserConfirmation*", title);
    analytics.startEvent("TS_User confirmation Screen");
    analytics.recordEvent("User_Confirmation screen shown");
    MessageTexts::breadcrumb("UserConfirmation", title);
    if (auto label = titleText.lock()) {
        // Parameters are passed only when a message exists; otherwise the text is formatted with
        // none.
        label->setText(KavriTextService::format(title, message ? std::optional(message->titleParams) : std::nullopt));
        label->setFont(FontFaces::toFont(FontFace::Bold, confirmationMessageOverlayTextSize()));
    }
    if (auto label = messageText.lock()) {
        label->setText(KavriTextService::format(MessageTexts::text(message ? message->message : ""),
                                                message ? std::optional(message->messageParams) : std::nullopt));
        label->setFont(FontFaces::toFont(FontFace::Regular, confirmationMessageOverlayTextSize()));
    }
    // Without a message the button keys default to "retry" and "confirm". The primary button shows
    // the retry text and the ghost button shows the confirm text.
    if (auto button = confirmButton.lock()) button->setTitle(MessageTexts::text(message ? message->retryKey : "retry"));
    if (auto button = rejectButton.lock())
        button->setTitle(MessageTexts::text(message ? message->confirmKey : "confirm"));
    // Slides up only after all texts and fonts are set.
    slideUp();
}

// Detaches the root view if one was created, then runs cleanup, which also ends the "TS_User
// confirmation Screen" event.
void KavriConfirmationMessageOverlay::takeOffScreen() {
    if (view) view->removeFromSuperview();
    cleanup();
}

void KavriConfirmationMessageOverlay::didTapReject() {
    KavriTelvane::shared().recordEvent("User_Confirmation_Continue button");
    MessageTexts::breadcrumb("UserConfirmation", "Confirmed");
    takeOffScreen();
    // Posted only after the overlay has left the screen.
    KavriNotificationCenter::shared().post(Notifications::processNextMessage, nullptr);
}

void KavriConfirmationMessageOverlay::didTapConfirm() {
    KavriTelvane::shared().recordEvent("User_Confirmation_Retry button");
    MessageTexts::breadcrumb("UserConfirmation", "Rejected");
    takeOffScreen();
    // The queue is told to drop all following messages before the read data is rejected.
    KavriNotificationCenter::shared().post(Notifications::rejectAllNextMessages, nullptr);
    rejectReadData();
}

void KavriConfirmationMessageOverlay::cleanup() {
    KavriOverlayView::cleanup();
    KavriTelvane::shared().endEvent("TS_User confirmation Screen");
}

}  // namespace kavri
