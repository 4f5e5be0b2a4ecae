/*
 * Drives the head-turn liveness screens. The prepare overlay shows the turn instruction, and a
 * timer at half its display time adds the stop sign. The in-turn overlay shows the waiting text
 * and the loading animation. The composite pairs the in-turn overlay with the abort overlay and
 * observes the liveness service; on SUCCESS it schedules close() on the main queue after whatever
 * remains of the minimum display time. The success overlay highlights the oval and shows the check
 * mark.
 */
#include "screens/ident_view/face/liveness/KavriHeadTurnOverlays.hpp"

#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "services/KavriLivenessDetectionService.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

namespace {

using Keys = KavriTextService::Keys;
using StopSignalMode = KavriLivenessMessageBottomView::StopSignalMode;

}  // namespace

KavriPrepareLivenessFaceMaskViewV2Overlay::KavriPrepareLivenessFaceMaskViewV2Overlay(
    LivenessOrientation livenessOrientation, double displayTime)
    : orientation(livenessOrientation), displayTime(displayTime) {}

KavriPrepareLivenessFaceMaskViewV2Overlay::~KavriPrepareLivenessFaceMaskViewV2Overlay() {
    // Invalidates a pending timer; its block holds the overlay weakly either way.
    stopHintTimer();
}

void KavriPrepareLivenessFaceMaskViewV2Overlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    // The base runs first, so the dot exists and the stop text is set before the stop sign is
    // hidden below.
    KavriBaseFaceWithDotAndBottomViewOverlay::onShow(service);
    const bool left = orientation == LivenessOrientation::LEFT;
    if (bottomView) {
        bottomView->setIsBottomViewHidden(true);
        bottomView->setStopSignalMode(StopSignalMode::HIDE);
    }
    showBubbleMessage(text(Keys::kavri_platform_liveness_v4_popup_eyes_focus_message), false, true);
    if (bottomView) {
        bottomView->setMessage(text(left ? Keys::kavri_platform_liveness_v4_instruction_left_message
                                         : Keys::kavri_platform_liveness_v4_instruction_right_message));
        bottomView->setLivenessOrientation(orientation);
    }
    // Cancels a timer left from an earlier showing, so only one stop hint fires per showing.
    stopHintTimer();
    std::weak_ptr<KavriPrepareLivenessFaceMaskViewV2Overlay> weakSelf =
        std::static_pointer_cast<KavriPrepareLivenessFaceMaskViewV2Overlay>(shared_from_this());
    hintTimer_ =
        platform::Timer::scheduledTimer(platform::seconds(displayTime * 0.5), false, [weakSelf](platform::Timer&) {
            if (auto self = weakSelf.lock()) self->showStopSignInfo();
        });
}

void KavriPrepareLivenessFaceMaskViewV2Overlay::showStopSignInfo() {
    if (bottomView) bottomView->setStopSignalMode(StopSignalMode::SHOW);
    showBubbleMessage(
        text(orientation == LivenessOrientation::LEFT ? Keys::kavri_platform_liveness_v4_popup_face_left_message
                                                      : Keys::kavri_platform_liveness_v4_popup_face_right_message),
        false, true);
}

void KavriPrepareLivenessFaceMaskViewV2Overlay::cleanup() {
    // Ends the timer before the base clean-up.
    stopHintTimer();
    KavriBaseFaceWithDotAndBottomViewOverlay::cleanup();
}

void KavriPrepareLivenessFaceMaskViewV2Overlay::stopHintTimer() {
    if (hintTimer_) hintTimer_->invalidate();
    hintTimer_.reset();
}

void KavriLivenessFaceMaskViewV2Overlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    KavriBaseFaceWithDotAndBottomViewOverlay::onShow(service);
    if (bottomView) {
        bottomView->setMessage(text(Keys::kavri_platform_liveness_v4_waiting_verify_message));
        bottomView->setIsBottomViewHidden(true);
        bottomView->setStopSignalMode(StopSignalMode::HIDE);
        bottomView->setLivenessOrientation(livenessOrientation);
    }
    showDefaultLoading();
}

// The composite owns both child overlays, which are built here.
KavriLivenessCompositeOverlay::KavriLivenessCompositeOverlay(
    std::shared_ptr<KavriLivenessDetectionService> livenessDetectionService, LivenessOrientation livenessOrientation)
    : KavriCompositeOverlay({std::make_shared<KavriLivenessFaceMaskViewV2Overlay>(livenessOrientation),
                             std::make_shared<KavriAbortOverlay>()}),
      livenessDetectionService(std::move(livenessDetectionService)) {}

void KavriLivenessCompositeOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    KavriCompositeOverlay::onShow(service);
    // The wall-clock start, read again at SUCCESS to work out how long to wait.
    initialStartTimestamp = platform::currentClock().wallMillis();
    // Removes the observer of an earlier showing; replacing it also voids any removal that
    // observer scheduled, because such a removal holds it weakly.
    if (livenessDetectionService && serviceObserver) livenessDetectionService->removeObserver(serviceObserver);
    serviceObserver =
        std::make_shared<ServiceObserver>(std::static_pointer_cast<KavriLivenessCompositeOverlay>(shared_from_this()));
    if (livenessDetectionService) livenessDetectionService->addObserver(serviceObserver);
}

void KavriLivenessCompositeOverlay::cleanup() {
    KavriCompositeOverlay::cleanup();
    if (livenessDetectionService && serviceObserver) livenessDetectionService->removeObserver(serviceObserver);
    // Releasing the observer also drops a removal it scheduled and that has not run yet.
    serviceObserver.reset();
}

uint64_t KavriLivenessCompositeOverlay::remainingDisplayMillis(uint64_t nowMillis) const {
    // A now at or before the start counts as zero elapsed, which avoids unsigned wrap-around.
    const uint64_t elapsed = nowMillis > initialStartTimestamp ? nowMillis - initialStartTimestamp : 0;
    // Example: a start of 10000 and SUCCESS at 11200 give 1200 elapsed and a wait of 1800; at
    // 13500 the wait is 0.
    return elapsed >= MIN_DISPLAY_TIME_IN_MILLISECONDS ? 0 : MIN_DISPLAY_TIME_IN_MILLISECONDS - elapsed;
}

void KavriLivenessCompositeOverlay::ServiceObserver::update(const ServiceState& key) {
    auto composite = overlay.lock();
    // Only SUCCESS acts, and a composite that is already gone ignores it.
    if (!composite || key != ServiceState::SUCCESS) return;
    const uint64_t wait = composite->remainingDisplayMillis(platform::currentClock().wallMillis());
    std::weak_ptr<ServiceObserver> weakObserver = weak_from_this();
    // The views leave on the main queue, never under the service's lock; a removal whose
    // observer was released (clean-up, a new showing) does nothing.
    auto remove = [weakObserver] {
        auto observer = weakObserver.lock();
        if (!observer) return;
        // The overlay is looked up again when the block runs, since it may have gone while the
        // block waited.
        if (auto target = observer->overlay.lock()) target->close();
    };
    if (wait == 0) {
        platform::DispatchQueue::main().async(remove);
    } else {
        // The wait is at most 3000, so the cast to int64_t cannot overflow.
        platform::DispatchQueue::main().asyncAfter(platform::milliseconds(static_cast<int64_t>(wait)), remove);
    }
}

// The service argument is not used.
void KavriLivenessSuccessViewOverlay::onShow(const std::shared_ptr<KavriServiceBase>&) {
    if (bottomView) bottomView->setTitle(message);
    if (auto mask = maskView.lock()) {
        // Highlighting the mask, then calling setNeedsDisplay(), redraws the oval outlined.
        mask->isHighlighted = true;
        mask->setNeedsDisplay();
    }
    showCheckedMark();
}

}  // namespace kavri
