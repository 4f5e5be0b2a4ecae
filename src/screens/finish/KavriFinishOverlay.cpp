/*
 * Builds and runs the finish screen. createView registers the code-built layout and loads it, so
 * that the builder fills this overlay's outlets. It then styles the labels, starts the check-mark
 * animation when one is configured and hides the cross. onShow records analytics and, once the
 * slide-up ends, may schedule a store review request. Every way out funnels into closeHandling,
 * which redirects, closes the analytics event and session, and hands the result to the final
 * report. Callbacks hold only weak references, so a screen freed meanwhile does nothing.
 */
#include "screens/finish/KavriFinishOverlay.hpp"

#include "basics/ServerDelay.hpp"
#include "kavri/KavriSDK.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/ui/StoreReviewController.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/UIViewExtension.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {

namespace {

using nib_layout::centredText;
using nib_layout::place;
using Keys = KavriTextService::Keys;
using Role = KavriStyle::Color;

// Side of the square check mark, in points; the cross below is a 24-point square.
constexpr double kCheckMarkSize = 96;
constexpr double kFinishOverlayCrossSize = 24;

/// The check mark, title, message and the token with its caption as one column a little above
/// the middle of the screen; the cross in the top right corner; the finish button at the bottom.
std::vector<std::shared_ptr<platform::View>> buildFinishOverlayLayout(platform::Object* owner) {
    auto root = std::make_shared<platform::View>();
    root->setBackgroundColor(KavriStyle::color(Role::White));
    auto cross = place(*root, std::make_shared<platform::ImageView>());
    cross->contentMode = platform::ContentMode::scaleAspectFit;
    auto column = place(*root, std::make_shared<platform::View>());
    auto check =
        place(*column, std::make_shared<platform::ImageView>(KavriBundleHelper::shared().image("KAVRI_Confirmation")));
    check->contentMode = platform::ContentMode::scaleAspectFit;
    auto title = centredText(*column, 0);
    auto message = centredText(*column, 0);
    auto caption = centredText(*column, 0);
    auto token = centredText(*column, 0);
    auto button = place(*root, KavriPrimaryButton::fromLayout({}));
    button->setButtonHeight(KavriPrimaryButton::defaultHeight);
    button->accessibilityIdentifier = "KavriFinishOverlay.buttonClose";
    // The column sits 24 points in from each side and the button 20. The column's height comes
    // from its children, running from the check mark's top to the token's bottom.
    nib_layout::pinSides(*column, *root, 24);
    nib_layout::pinSides(*button, *root, 20);
    const auto& safe = root->safeAreaLayoutGuide();
    // Vertical chain inside the column: the check mark, then 24 points to the title, 12 to the
    // message, 32 to the caption and 4 to the token. The whole column is centred 30 points above
    // the root's centre.
    platform::LayoutConstraint::activate(
        {cross->widthAnchor().constraint(kFinishOverlayCrossSize),
         cross->heightAnchor().constraint(kFinishOverlayCrossSize), cross->topAnchor().constraint(safe.topAnchor(), 16),
         cross->trailingAnchor().constraint(root->trailingAnchor(), -16),
         check->widthAnchor().constraint(kCheckMarkSize), check->heightAnchor().constraint(kCheckMarkSize),
         check->centerXAnchor().constraint(column->centerXAnchor()), check->topAnchor().constraint(column->topAnchor()),
         title->topAnchor().constraint(check->bottomAnchor(), 24),
         message->topAnchor().constraint(title->bottomAnchor(), 12),
         caption->topAnchor().constraint(message->bottomAnchor(), 32),
         token->topAnchor().constraint(caption->bottomAnchor(), 4),
         token->bottomAnchor().constraint(column->bottomAnchor()),
         column->centerYAnchor().constraint(root->centerYAnchor(), -30),
         button->heightAnchor().constraint(KavriPrimaryButton::defaultHeight),
         button->bottomAnchor().constraint(safe.bottomAnchor(), -20)});
    // Only a KavriFinishOverlay owner gets the outlets and the button's tap wired to onCloseClick.
    // Any other owner receives the bare views.
    if (auto* overlay = dynamic_cast<KavriFinishOverlay*>(owner)) {
        overlay->centerText = title;
        overlay->messageText = message;
        overlay->buttonClose = button;
        overlay->checkmark = check;
        overlay->closeImage = cross;
        overlay->tokenText = token;
        overlay->identIDText = caption;
        OverlayLayouts::connect(*button, *overlay, &KavriFinishOverlay::onCloseClick);
    }
    return {root};
}

}  // namespace

KavriFinishOverlay::KavriFinishOverlay(bool withResult, FinishSession session)
    : result(withResult), session(std::move(session)) {}

std::shared_ptr<platform::View> KavriFinishOverlay::createView(const platform::Rect& frame) {
    // The builder is registered under the screen's name before loading, so loadRoot can build the
    // layout with this overlay as its owner.
    OverlayLayouts::registerLayout("KavriFinishOverlay", buildFinishOverlayLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    // Without a root nothing is styled, and the empty result is returned as it is.
    if (!root) return root;
    auto& texts = KavriTextService::shared();
    const auto textColor = KavriStyle::color(Role::Text);
    // Each label outlet that is still alive gets its font, the shared text colour and its text; an
    // outlet that is gone is skipped.
    auto setLabel = [&](const std::weak_ptr<platform::Label>& outlet, FontFace face, double size,
                        const std::string& text) {
        if (auto label = outlet.lock()) {
            label->setFont(FontFaces::toFont(face, size));
            label->setTextColor(textColor);
            label->setText(text);
        }
    };
    setLabel(centerText, FontFace::Bold, 24, texts.text(Keys::kavri_platform_finished_v3_title));
    setLabel(messageText, FontFace::Light, 18, texts.text(Keys::kavri_platform_finished_v3_message));
    setLabel(identIDText, FontFace::Regular, 18, texts.text(Keys::kavri_platform_finished_v3_ident_id));
    // The token is the user's reference for this identification: shown, never written to a log.
    setLabel(tokenText, FontFace::Bold, 18, session.token ? session.token() : std::string());
    if (auto button = buttonClose.lock()) {
        button->setTitle(texts.text(Keys::kavri_platform_finished_v3_finishButton), platform::stateNormal);
    }

    // Cleared first, so a second createView does not keep the previous animation. It stays null
    // when no animation is configured.
    checkmarkAnimation_ = nullptr;
    const auto finished = KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_finished_animationUrl);
    auto check = checkmark.lock();
    // A missing or empty animation URL leaves the static check image visible. Otherwise the image
    // is hidden and the animation is laid in its place.
    if (check && finished && !finished->empty()) {
        check->setHidden(true);
        checkmarkAnimation_ = UIViewExtension::showNewLottieViewAt(check, *finished, false, std::nullopt, nullptr);
    }

    // The cross is made as on every screen, then hidden with whatever was laid over it.
    lottieCloseButton_ = nullptr;
    if (auto cross = closeImage.lock()) {
        // The tap handler captures only a weak reference, so the animated button does not keep the
        // overlay alive.
        std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
        lottieCloseButton_ = OverlayLayouts::setupCloseButton(cross, Role::Gray, [weakSelf] {
            if (auto self = std::dynamic_pointer_cast<KavriFinishOverlay>(weakSelf.lock())) {
                self->onTappedLottieCloseButton(nullptr);
            }
        });
        // Both the static cross and its animated button are hidden, so no close control is seen
        // even though the tap handler stays wired.
        cross->setHidden(true);
        if (lottieCloseButton_) lottieCloseButton_->setHidden(true);
    }
    return root;
}

// The service argument is unused. The timed "TS_Finish Screen" event started here is ended in
// closeHandling.
void KavriFinishOverlay::onShow(const std::shared_ptr<KavriServiceBase>&) {
    auto& analytics = KavriTelvane::shared();
    analytics.recordEvent("Finish screen shown");
    analytics.startEvent("TS_Finish Screen");
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    // The review request waits until the slide-up has finished; the completion's flag is ignored.
    slideUp([weakSelf](bool) {
        if (auto self = std::dynamic_pointer_cast<KavriFinishOverlay>(weakSelf.lock())) self->requestReviewIfWanted();
    });
}

void KavriFinishOverlay::requestReviewIfWanted() {
    const auto& config = KavriSDK::shared().config();
    // Either is enough; the session's result is not asked.
    if (!config.isRatingAppEnabled() && !config.isEnabled(KavriSDKFeature::RATING_AFTER_SUCCESS)) return;
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    // The delay is the configured rating waiting time, converted to a duration by ServerDelay.
    platform::DispatchQueue::main().asyncAfter(ServerDelay::duration(config.getRatingWaitingTime()), [weakSelf] {
        // A screen gone before the wait ended asks nothing.
        if (weakSelf.lock()) platform::StoreReviewController::requestReview();
    });
}

void KavriFinishOverlay::onCloseClick(platform::Object*) {
    closeHandling();
}

void KavriFinishOverlay::onCancelButtonClicked(platform::Object*) {
    closeHandling();
}

void KavriFinishOverlay::onTappedLottieCloseButton(platform::Object*) {
    closeHandling();
}

// Order: the redirect first (only on a true result), then ending the timed event, recording the
// click and ending the analytics session. The final report comes last, since the end of the
// session is what takes the screen away.
void KavriFinishOverlay::closeHandling() {
    FinishSession::openRedirectLink(result);
    auto& analytics = KavriTelvane::shared();
    analytics.endEvent("TS_Finish Screen");
    analytics.recordEvent("Finish Button Click");
    analytics.endSession();
    // An empty finalizeFinish is skipped, so a session without one sees only the redirect and the
    // analytics.
    if (session.finalizeFinish) session.finalizeFinish(result);
}

}  // namespace kavri
