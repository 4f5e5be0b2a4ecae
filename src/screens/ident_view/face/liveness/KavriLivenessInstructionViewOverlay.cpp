/*
 * Plays the liveness instruction: a looping head animation placed inside the oval from design
 * measures, and a card whose text, arrow and stop sign follow the animation's progress through
 * cardSteps on each display-link tick. The card's action button calls proceed(), which dims the
 * button and sends the instructions request when the sender is connected, or otherwise asks the
 * router for the no-connection popup. Network changes re-enable or dim the button through
 * setEnabledState().
 */
#include "screens/ident_view/face/liveness/KavriLivenessInstructionViewOverlay.hpp"

#include <algorithm>

#include "services/KavriInstructionsService.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/KavriUIRouterProtocol.hpp"

namespace kavri {

namespace {

using Keys = KavriTextService::Keys;
using StopSignalMode = KavriLivenessMessageBottomView::StopSignalMode;

/// What the card shows at a progress of the head animation (percent; bounds belong to the
/// earlier range).
struct CardStep {
    double upTo;
    Keys message;
    LivenessOrientation orientation;
    StopSignalMode stopSignalMode;
};
// The steps are ordered by upTo, and the first whose bound is at least the progress wins. Example:
// 30 shows the right message without the stop sign, 30.5 the right message with it, and 80.1 the
// left message with it.
constexpr CardStep cardSteps[] = {
    {30, Keys::kavri_platform_liveness_v4_instruction_right_message, LivenessOrientation::RIGHT, StopSignalMode::HIDE},
    {50, Keys::kavri_platform_liveness_v4_instruction_right_message, LivenessOrientation::RIGHT, StopSignalMode::SHOW},
    {80, Keys::kavri_platform_liveness_v4_instruction_left_message, LivenessOrientation::LEFT, StopSignalMode::HIDE},
    {100, Keys::kavri_platform_liveness_v4_instruction_left_message, LivenessOrientation::LEFT, StopSignalMode::SHOW},
};

void dimButton(const std::shared_ptr<KavriPrimaryButton>& button, bool enabled) {
    if (!button) return;
    button->setEnabled(enabled);
    // A disabled button is faded to 30 percent opacity.
    button->setAlpha(enabled ? 1.0 : 0.3);
}

}  // namespace

KavriLivenessInstructionViewOverlay::KavriLivenessInstructionViewOverlay()
    : headDesignInfo({420, 485}, {560, 680}, DesignPadding{68, 55}) {}

KavriLivenessInstructionViewOverlay::~KavriLivenessInstructionViewOverlay() {
    // Stops the link so it no longer ticks; its block holds the overlay weakly either way.
    stopDisplayLink();
}

void KavriLivenessInstructionViewOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    // Lays the view out first, so the head view is sized from the final layout.
    if (view) view->layoutIfNeeded();
    addHeadView();
    KavriBaseFaceWithDotAndBottomViewOverlay::onShow(service);
    if (bottomView) {
        bottomView->setActionMessage(text(Keys::kavri_platform_liveness_v4_instruction_button));
        bottomView->setMessage(text(Keys::kavri_platform_liveness_v4_instruction_right_message));
        bottomView->setStopMessage(text(Keys::kavri_platform_liveness_v4_instruction_stop));
        std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
        // The tap handler holds the overlay weakly, so the card does not keep it alive.
        bottomView->onTappedAction = [weakSelf](platform::Control&) {
            if (auto self = std::static_pointer_cast<KavriLivenessInstructionViewOverlay>(weakSelf.lock())) {
                self->proceed();
            }
        };
    }
    // One link per showing: a link left from an earlier showing would drive the card twice.
    stopDisplayLink();
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    displayLink = std::make_unique<platform::DisplayLink>([weakSelf](double) {
        if (auto self = std::static_pointer_cast<KavriLivenessInstructionViewOverlay>(weakSelf.lock())) {
            self->animationJSONCallback();
        }
    });
    displayLink->start();
    // calledService was stored by the base onShow(); when that call got no service, nothing
    // proceeds.
    if (calledService) calledService->proceed();
}

void KavriLivenessInstructionViewOverlay::cleanup() {
    stopDisplayLink();
    KavriBaseFaceWithDotAndBottomViewOverlay::cleanup();
}

void KavriLivenessInstructionViewOverlay::stopDisplayLink() {
    if (displayLink) displayLink->invalidate();
    displayLink.reset();
}

void KavriLivenessInstructionViewOverlay::addHeadView() {
    if (introImageView) introImageView->removeFromSuperview();
    introImageView = std::make_shared<platform::AnimationView>();
    introImageView->setClipsToBounds(true);
    introImageView->isUserInteractionEnabled = false;
    // Without a live mask, the head view is created and loaded but never placed.
    if (auto mask = maskView.lock()) mask->addView(introImageView, calculateNewZoomRect(headDesignInfo));
    KavriLivenessMessageBottomView::loadLooping(AssetAnimationKey::kavri_platform_liveness_instruction_animationUrl,
                                                weak_from_this(), introImageView);
}

platform::Rect KavriLivenessInstructionViewOverlay::calculateNewZoomRect(const HeadDesignInfo& designInfo) const {
    return designInfo.frameRect(maskRect());
}

std::optional<double> KavriLivenessInstructionViewOverlay::progressPercent(const platform::AnimationView& view) {
    const auto& animation = view.animation();
    // With no animation loaded yet, progress counts as 0 percent, which selects the first card
    // step.
    if (!animation) return 0.0;
    const double endFrame = animation->totalFrames() > 0 ? static_cast<double>(animation->totalFrames() - 1) : 0;
    // An empty or single-frame animation has no progress range, so this returns none and the card
    // keeps its current state.
    if (endFrame <= 0) return std::nullopt;
    // Multiplying before dividing keeps whole frames on whole percents (300 of 1000 is 30, not 30.000000000000004).
    return std::clamp(view.currentFrame() * 100 / endFrame, 0.0, 100.0);
}

void KavriLivenessInstructionViewOverlay::animationJSONCallback() {
    // Ticks that arrive while the animation is paused, or before the card exists, change nothing.
    if (!introImageView || !introImageView->isAnimationPlaying() || !bottomView) return;
    const auto progress = progressPercent(*introImageView);
    if (!progress) return;
    // The clamp keeps progress at or below 100, so the last step always catches it.
    for (const auto& step : cardSteps) {
        if (*progress > step.upTo) continue;
        bottomView->setMessage(text(step.message));
        bottomView->setLivenessOrientation(step.orientation);
        bottomView->setStopSignalMode(step.stopSignalMode);
        return;
    }
}

void KavriLivenessInstructionViewOverlay::proceed() {
    const auto button = bottomView ? bottomView->actionButton : nullptr;
    auto instructions = std::dynamic_pointer_cast<KavriInstructionsService>(calledService);
    // The button is dimmed before the request and stays dimmed on either path; only
    // setEnabledState() turns it back on.
    dimButton(button, false);
    // The stored service must be the instructions service with its sender connected; otherwise the
    // popup shows, provided a router exists.
    if (instructions && instructions->isSenderConnected()) {
        instructions->sendRequest();
        return;
    }
    if (auto router = KavriUIRouterProtocol::shared()) router->showNoConnectionPopup();
}

void KavriLivenessInstructionViewOverlay::onNetworkStatusChanged(bool status) {
    // A true status re-enables the button; false dims it.
    setEnabledState(status);
}

void KavriLivenessInstructionViewOverlay::setEnabledState(bool enabledState) {
    dimButton(bottomView ? bottomView->actionButton : nullptr, enabledState);
}

}  // namespace kavri
