/*
 * Builds and runs the full-screen feedback sheet of a document-capture step. createView registers
 * a layout builder and loads the root through it, then tightens margins and sizes fonts for the
 * screen; the builder hands the new subviews back as weak outlets and wires the try-again button
 * and the cross. apply only stores the message and its local images, and onShow writes them into
 * the outlets through fillInfo and slides the sheet up. All three close entries end in
 * onCloseClick, which closes the sheet, posts hideMessageView and arms the delayed next-message
 * post.
 */
#include "screens/ident_view/message/KavriOCRUserFeedbackOverlay.hpp"

#include "basics/KavriNotificationCenter.hpp"
#include "basics/Trimming.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/message/MessageTexts.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

// Side inset of the title; the text, both images and the button align to the title's edges, so
// this one value sets the sheet's left and right margins.
constexpr double kOCRUserFeedbackOverlayMargin = 20;

// Cross, title, message, the captured and the ideal image side by side with their captions,
// and the try-again button at the bottom.
std::vector<std::shared_ptr<platform::View>> buildOCRUserFeedbackOverlayLayout(platform::Object* owner) {
    auto root = std::make_shared<platform::View>();
    root->setBackgroundColor(KavriStyle::color(KavriStyle::Color::White));
    auto cross = std::make_shared<platform::ImageView>();
    auto title = std::make_shared<platform::Label>();
    auto text = std::make_shared<platform::Label>();
    auto captured = std::make_shared<platform::ImageView>();
    auto ideal = std::make_shared<platform::ImageView>();
    auto capturedCaption = std::make_shared<platform::Label>();
    auto idealCaption = std::make_shared<platform::Label>();
    auto tryAgain = std::make_shared<KavriPrimaryButton>();
    cross->accessibilityIdentifier = "KavriOCRUserFeedbackOverlay.closeImage";
    tryAgain->accessibilityIdentifier = "KavriOCRUserFeedbackOverlay.buttonClose";
    // Zero lines lets each label wrap to as many lines as its text needs.
    for (const auto& label : {title, text, capturedCaption, idealCaption}) label->setNumberOfLines(0);
    for (const auto& image : {captured, ideal}) image->contentMode = platform::ContentMode::scaleAspectFit;
    for (const auto& part : std::vector<std::shared_ptr<platform::View>>{cross, title, text, captured, ideal,
                                                                         capturedCaption, idealCaption, tryAgain}) {
        // Turned off so the anchor constraints below, not the autoresizing mask, place each part.
        part->translatesAutoresizingMaskIntoConstraints = false;
        root->addSubview(part);
    }
    auto guide = root->safeAreaLayoutGuide();
    // The three constraints kept in variables are the ones createView changes on small and medium
    // screens, so they are handed out as outlets.
    auto titleTop = title->topAnchor().constraint(cross->bottomAnchor(), 16);
    auto idealTop = captured->topAnchor().constraint(text->bottomAnchor(), 30);
    auto tryAgainMargin = tryAgain->bottomAnchor().constraint(guide.bottomAnchor(), -30);
    // Captured and ideal share the width between the title margins less the 12-point gap: on a
    // 375-point root each is (375 - 40 - 12) / 2 = 161.5 wide and, at the 0.63 ratio, about 101.7
    // high.
    platform::LayoutConstraint::activate({
        cross->topAnchor().constraint(guide.topAnchor(), 16),
        cross->trailingAnchor().constraint(root->trailingAnchor(), -16),
        cross->widthAnchor().constraint(30),
        cross->heightAnchor().constraint(30),
        titleTop,
        title->leadingAnchor().constraint(root->leadingAnchor(), kOCRUserFeedbackOverlayMargin),
        title->trailingAnchor().constraint(root->trailingAnchor(), -kOCRUserFeedbackOverlayMargin),
        text->topAnchor().constraint(title->bottomAnchor(), 12),
        text->leadingAnchor().constraint(title->leadingAnchor()),
        text->trailingAnchor().constraint(title->trailingAnchor()),
        idealTop,
        captured->leadingAnchor().constraint(title->leadingAnchor()),
        captured->widthAnchor().constraint(ideal->widthAnchor()),
        captured->heightAnchor().constraint(captured->widthAnchor(), 0.63, 0),
        ideal->topAnchor().constraint(captured->topAnchor()),
        ideal->leadingAnchor().constraint(captured->trailingAnchor(), 12),
        ideal->trailingAnchor().constraint(title->trailingAnchor()),
        ideal->heightAnchor().constraint(captured->heightAnchor()),
        capturedCaption->topAnchor().constraint(captured->bottomAnchor(), 8),
        capturedCaption->leadingAnchor().constraint(captured->leadingAnchor()),
        capturedCaption->trailingAnchor().constraint(captured->trailingAnchor()),
        idealCaption->topAnchor().constraint(ideal->bottomAnchor(), 8),
        idealCaption->leadingAnchor().constraint(ideal->leadingAnchor()),
        idealCaption->trailingAnchor().constraint(ideal->trailingAnchor()),
        tryAgainMargin,
        tryAgain->leadingAnchor().constraint(title->leadingAnchor()),
        tryAgain->trailingAnchor().constraint(title->trailingAnchor()),
        tryAgain->heightAnchor().constraint(50),
    });
    // Outlets are filled and actions wired only when the owner is this sheet; for any other owner
    // the views come back unwired. The outlets are weak and do not keep the parts alive
    // themselves.
    if (auto* overlay = dynamic_cast<KavriOCRUserFeedbackOverlay*>(owner)) {
        overlay->titleLabel = title;
        overlay->messageLabel = text;
        overlay->buttonClose = tryAgain;
        overlay->capturedImageCaptionLabel = capturedCaption;
        overlay->idealCaptionImageLabel = idealCaption;
        overlay->idealTopMarginConstraint = idealTop;
        overlay->titleTopMarginConstraint = titleTop;
        overlay->closeImage = cross;
        overlay->capturedImageView = captured;
        overlay->idealImageView = ideal;
        overlay->tryAgainMarginConstraint = tryAgainMargin;
        std::weak_ptr<KavriOverlayView> weakOverlay = overlay->weak_from_this();
        // The actions hold the sheet only weakly, so the button and the cross do not keep it
        // alive; a tap after the sheet is gone does nothing.
        auto sheet = [weakOverlay] {
            return std::dynamic_pointer_cast<KavriOCRUserFeedbackOverlay>(weakOverlay.lock());
        };
        tryAgain->addTarget(
            overlay,
            [sheet](platform::Control&) {
                if (auto self = sheet()) self->onCancelButtonClicked();
            },
            platform::touchUpInside);
        OverlayLayouts::onTap(*cross, [sheet] {
            if (auto self = sheet()) self->onCloseClick();
        });
    }
    return {root};
}

}  // namespace

KavriOCRUserFeedbackOverlay::KavriOCRUserFeedbackOverlay(std::shared_ptr<Message> message,
                                                         NextMessagePost nextMessagePost)
    : message(std::move(message)), nextMessagePost(std::move(nextMessagePost)) {}

void KavriOCRUserFeedbackOverlay::apply(const std::shared_ptr<Message>& newMessage,
                                        const std::shared_ptr<LocalMessage>& newLocalMessage) {
    message = newMessage;
    localMessage = newLocalMessage;
}

std::shared_ptr<platform::View> KavriOCRUserFeedbackOverlay::createView(const platform::Rect& frame) {
    // The builder must be registered before loadRoot builds through it; a null root is returned as
    // it is, with no adjustments.
    OverlayLayouts::registerLayout("KavriOCRUserFeedbackOverlay", buildOCRUserFeedbackOverlayLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    if (!root) return root;
    const bool small = UIScreenExtension::isSmallPhoneScreen();
    // Small and medium phones get tighter spacing: the title moves from 16 to 5 below the cross,
    // the images from 30 to 10 below the text, and the button from 30 to 20 above the safe area.
    if (small || UIScreenExtension::isMediumPhoneScreen()) {
        if (auto constraint = titleTopMarginConstraint.lock()) constraint->setConstant(5);
        if (auto constraint = idealTopMarginConstraint.lock()) constraint->setConstant(10);
        if (auto constraint = tryAgainMarginConstraint.lock()) constraint->setConstant(-20);
    }
    const auto textColor = KavriStyle::color(KavriStyle::Color::Text);
    if (auto label = titleLabel.lock()) {
        // Only small screens get the smaller fonts, 24 instead of 26 here and 16 instead of 18 for
        // the other labels; medium screens keep the large fonts with the tight spacing.
        label->setFont(FontFaces::toFont(FontFace::Regular, small ? 24 : 26));
        label->setTextColor(textColor);
    }
    for (const auto& label : {messageLabel.lock(), capturedImageCaptionLabel.lock(), idealCaptionImageLabel.lock()}) {
        if (!label) continue;
        label->setFont(FontFaces::toFont(FontFace::Regular, small ? 16 : 18));
        label->setTextColor(textColor);
    }
    if (auto button = buttonClose.lock()) {
        button->setTitle(KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_try_again));
    }
    // Runs after the layout has filled the outlets, since it needs the cross image view.
    setupCloseButton();
    return root;
}

void KavriOCRUserFeedbackOverlay::setupCloseButton() {
    auto cross = closeImage.lock();
    if (!cross) return;
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    // The lottie button is kept strongly in a member, while its tap reaches the sheet through a
    // weak reference and ends in onCloseClick.
    lottieButton = OverlayLayouts::setupCloseButton(cross, KavriStyle::Color::Gray, [weakSelf] {
        if (auto self = std::dynamic_pointer_cast<KavriOCRUserFeedbackOverlay>(weakSelf.lock())) {
            self->onTappedLottieCloseButton();
        }
    });
}

void KavriOCRUserFeedbackOverlay::onShow(const std::shared_ptr<KavriServiceBase>&) {
    fillInfo();
    slideUp();
}

void KavriOCRUserFeedbackOverlay::fillInfo() {
    // Without a message nothing is written and the labels keep what they showed. The title is the
    // looked-up text of the message key and the body that of its description, each trimmed of
    // surrounding blanks.
    if (!message) return;
    if (auto label = titleLabel.lock())
        label->setText(trimmed(MessageTexts::text(message->key), Blanks::whitespaceAndNewlines));
    if (auto label = messageLabel.lock())
        label->setText(trimmed(MessageTexts::text(message->_description), Blanks::whitespaceAndNewlines));
    // A missing local message clears both images and both captions; a caption without a value is
    // written as an empty string.
    if (auto image = capturedImageView.lock()) image->setImage(localMessage ? localMessage->capturedImage : nullptr);
    if (auto image = idealImageView.lock()) image->setImage(localMessage ? localMessage->idealImage : nullptr);
    if (auto label = capturedImageCaptionLabel.lock()) {
        label->setText(localMessage ? localMessage->capturedCaption.value_or("") : "");
    }
    if (auto label = idealCaptionImageLabel.lock()) {
        label->setText(localMessage ? localMessage->idealCaption.value_or("") : "");
    }
}

// The sheet closes and hideMessageView goes out at once; the queue's next step waits
// DELAY_PROCESS_NEXT_MESSAGE (3) seconds and is skipped if the session has ended by then.
void KavriOCRUserFeedbackOverlay::onCloseClick() {
    close();
    KavriNotificationCenter::shared().post(Notifications::hideMessageView, nullptr);
    // The queue goes on later whatever happens to the sheet; the post needs nothing of it.
    nextMessagePost.arm(platform::seconds(DELAY_PROCESS_NEXT_MESSAGE));
}

void KavriOCRUserFeedbackOverlay::onCancelButtonClicked() {
    onCloseClick();
}

void KavriOCRUserFeedbackOverlay::onTappedLottieCloseButton() {
    onCloseClick();
}

}  // namespace kavri
