/*
 * Fills the user-taken selfie instruction screen and runs each of its showings. createView() lets
 * the templated base build the layout and a fresh title/message card, then adds the texts and an
 * OK button wired to onTappedStartButton(). onShow() puts a new instruction animation over the
 * mask's oval, loads the animation asynchronously, lets the service proceed and slides the screen
 * up. The OK tap and the network callback both go through InstructionStageStart with the stored
 * service and button, and calledService stays empty until onShow() has run.
 */
#include "screens/ident_view/face/selfie/KavriSelfieInstructionManualOverlayView.hpp"

#include "screens/ident_view/base_overlay/InstructionStageStart.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/KavriRoundedBottomView.hpp"
#include "services/KavriServiceBase.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"

namespace kavri {

namespace {

// The animation overhangs the oval by these fractions of its design size: sideways on both
// sides, and below it.
constexpr double sideOverhang = 55.0 / 839.0;
constexpr double bottomOverhang = 220.0 / 1023.0;

}  // namespace

std::shared_ptr<platform::View> KavriSelfieInstructionManualOverlayView::createView(const platform::Rect& frame) {
    auto root = KavriSelfieBaseManualOverlayView::createView(frame);
    // With no layout the empty result goes back as is, and no texts or button are made.
    if (!root) return root;
    const auto& texts = KavriTextService::shared();
    using Keys = KavriTextService::Keys;
    selfieBottomView->setTitle(texts.text(Keys::kavri_platform_selfie_manual_instruction_title));
    selfieBottomView->setMessage(texts.text(Keys::kavri_platform_selfie_manual_instruction_message));
    // A new button is made on each build, and OverlayLayouts::connect routes its taps to
    // onTappedStartButton().
    buttonStart = std::make_shared<KavriPrimaryButton>(platform::Rect{});
    buttonStart->setTitle(texts.text(Keys::kavri_platform_selfie_manual_instruction_okButton));
    selfieBottomView->addViewAtBottom(buttonStart, KavriRoundedBottomView::SUBVIEW_BOTTOM_HEIGHT);
    OverlayLayouts::connect(*buttonStart, *this, &KavriSelfieInstructionManualOverlayView::onTappedStartButton);
    return root;
}

void KavriSelfieInstructionManualOverlayView::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    // The layout is brought up to date first, so maskRect() below is read from the current
    // geometry.
    if (view) view->layoutIfNeeded();
    calledService = service;
    // Each showing removes the previous animation view before making a new one, so repeated
    // showings leave only one on the mask.
    if (faceImageView) faceImageView->removeFromSuperview();
    faceImageView = std::make_shared<platform::AnimationView>();
    faceImageView->setClipsToBounds(true);
    if (auto mask = selfieFaceMaskView.lock()) {
        const auto oval = mask->maskRect();
        const double w = oval.width();
        const double h = oval.height();
        // The frame grows past the oval. A 300 × 400 oval gets about 19.7 more on each side (300 ×
        // 55 / 839), about 86.0 more below (400 × 220 / 1023), and nothing above.
        mask->addViewAtMaskOval(faceImageView, -w * sideOverhang, 0, w * sideOverhang, h * bottomOverhang);
    }
    // Both captures are weak, so a load that finishes after the screen, or after this showing's
    // view, is gone does nothing.
    std::weak_ptr<platform::AnimationView> target = faceImageView;
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    LottieAnimationExtension::loadedFrom(
        KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_selfie_instruction_animationUrl),
        [weakSelf, target](std::shared_ptr<platform::LottieAnimation> animation) {
            auto self = weakSelf.lock();
            auto player = target.lock();
            // A failed load (no animation) leaves the view empty.
            if (!self || !player || !animation) return;
            player->setAnimation(std::move(animation));
            player->play();
        });
    // With no service the screen still slides up; only the proceed call is skipped.
    if (service) service->proceed();
    slideUp();
}

void KavriSelfieInstructionManualOverlayView::onTappedStartButton(platform::Object*) {
    proceed();
}

void KavriSelfieInstructionManualOverlayView::proceed() {
    InstructionStageStart::proceed(*this, calledService, buttonStart);
}

void KavriSelfieInstructionManualOverlayView::onNetworkStatusChanged(bool status) {
    InstructionStageStart::followConnection(buttonStart, status);
}

}  // namespace kavri
