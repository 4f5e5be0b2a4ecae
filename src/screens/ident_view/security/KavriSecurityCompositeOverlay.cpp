/*
 * Composes the security-feature capture screen from four child overlays and runs two timed loops
 * over them while it is shown. The first is a hint cycle that shows a hint in the tracking card's
 * bubble and the bottom card, then hides it. The second refreshes the progress bar from the
 * security service's countdown. Both loops reschedule themselves through afterDelay(), which holds
 * the screen weakly and carries a generation number. onShow() and cleanup() bump that number, so a
 * step from an earlier showing ends its loop. onShow() also starts a telemetry event and the
 * tracker listener, and cleanup() ends both.
 */
#include "screens/ident_view/security/KavriSecurityCompositeOverlay.hpp"

#include <algorithm>

#include "platform/dispatch/DispatchQueue.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/KavriSecurityService.hpp"
#include "services/KavriTelvane.hpp"
#include "services/system/KavriTrackingService.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

namespace {

using Keys = KavriTextService::Keys;

// The telemetry event spans one showing: it is started in onShow() and ended in cleanup().
constexpr const char* kStepEvent = "TS_Security feature step";

std::string securityCompositeOverlayText(Keys key) {
    return KavriTextService::shared().text(key);
}

}  // namespace

// The tracking card is built from the member, not the moved-from parameter. This works because the
// member is declared, and so initialised, before the card.
KavriSecurityCompositeOverlay::KavriSecurityCompositeOverlay(std::shared_ptr<KavriSecurityService> securityService,
                                                             TrackingSource tracking,
                                                             KavriFlashlightOverlay::CameraSource camera)
    : KavriCompositeOverlay({}),
      securityService(std::move(securityService)),
      trackingFrameOverlay(std::make_shared<KavriStateObserverTrackingCardOverlay>(this->securityService, false)),
      infoBottomOverlay(std::make_shared<KavriProgressbarTitleMessageBottomViewOverlay>(
          securityCompositeOverlayText(Keys::kavri_platform_securityfeature_v4_title),
          securityCompositeOverlayText(Keys::kavri_platform_securityfeature_v4_message))),
      loadingFollowsTracker(std::move(tracking)) {
    // The children are added in this order: the tracking card, the bottom card, the torch button
    // and the close button.
    addOverlays({trackingFrameOverlay, infoBottomOverlay, std::make_shared<KavriFlashlightOverlay>(std::move(camera)),
                 std::make_shared<KavriAbortOverlay>()});
}

// The tracker listening ends with its member.
KavriSecurityCompositeOverlay::~KavriSecurityCompositeOverlay() = default;

std::shared_ptr<platform::View> KavriSecurityCompositeOverlay::createView(const platform::Rect& frame) {
    // The texts are read again for every view, so a new view shows the current texts. The three
    // lists line up by index, with two hints each.
    bubbleMessages = {securityCompositeOverlayText(Keys::kavri_platform_securityfeature_v5_header_step1),
                      securityCompositeOverlayText(Keys::kavri_platform_securityfeature_v5_header_step2)};
    titleMessages = {securityCompositeOverlayText(Keys::kavri_platform_securityfeature_v5_title_step1),
                     securityCompositeOverlayText(Keys::kavri_platform_securityfeature_v5_title_step2)};
    bodyMessages = {securityCompositeOverlayText(Keys::kavri_platform_securityfeature_v5_message_step1),
                    securityCompositeOverlayText(Keys::kavri_platform_securityfeature_v5_message_step2)};
    return KavriCompositeOverlay::createView(frame);
}

void KavriSecurityCompositeOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    // A showing without a clean-up before it must not leave the earlier cycle running.
    ++showingGeneration;
    KavriTelvane::shared().startEvent(kStepEvent);
    KavriCompositeOverlay::onShow(service);
    // The listener gets the screen itself, whose onTrackerResult() hands results on to show or
    // hide the loading animation.
    loadingFollowsTracker.start(shared_from_this());
    showProgressInfo();
    // Every showing restarts the hint cycle at the first hint.
    currentHintMessageIndex = 0;
    showHintMessage();
}

void KavriSecurityCompositeOverlay::cleanup() {
    loadingFollowsTracker.stop();
    KavriTelvane::shared().endEvent(kStepEvent);
    isShowingProgressBar = false;
    // Bumping the generation makes each pending step of the ending showing return without running,
    // which stops both loops.
    ++showingGeneration;
    KavriCompositeOverlay::cleanup();
}

void KavriSecurityCompositeOverlay::showProgressInfo() {
    isShowingProgressBar = true;
    if (securityService) {
        const float countdown = securityService->getTotalProcessTime();
        const float elapsed = securityService->getProcessedTime();
        // Example: a total of 10 s with 4 s processed gives 0.4; 12 s processed is clamped to 1.
        infoBottomOverlay->setProgress(std::min(1.0f, elapsed / countdown));
    }
    // Reschedules itself, so the bar refreshes once a second until the generation changes.
    afterDelay(PROGRESS_REFRESH_SECONDS, &KavriSecurityCompositeOverlay::showProgressInfo);
}

void KavriSecurityCompositeOverlay::onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) {
    // The screen is handed over weakly, so a result that arrives after the screen is released does
    // not keep it alive.
    KavriLoadingFollowsTracker::handOver(weak_from_this(), result);
}

void KavriSecurityCompositeOverlay::showHintMessage() {
    const size_t index = currentHintMessageIndex;
    // An index past the end of a list skips that part of the hint instead of reading outside the
    // list.
    if (index < bubbleMessages.size() && trackingFrameOverlay) {
        trackingFrameOverlay->showBubbleMessage(bubbleMessages[index], false, true);
    }
    if (index < titleMessages.size() && index < bodyMessages.size()) {
        infoBottomOverlay->showHintMessage(titleMessages[index], bodyMessages[index]);
    }
    // After 3 s the bubble fades and the index moves on. With the 4 s hidden gap, one hint takes 7
    // s in all.
    afterDelay(HINT_VISIBLE_SECONDS, &KavriSecurityCompositeOverlay::moveToNextHintMessage);
}

void KavriSecurityCompositeOverlay::moveToNextHintMessage() {
    if (trackingFrameOverlay) trackingFrameOverlay->hideBubbleMessage(true);
    // The index wraps over the bubble list, going 0, 1, 0 with two hints. An empty list leaves it
    // at 0 and avoids a modulo by zero.
    if (!bubbleMessages.empty()) currentHintMessageIndex = (currentHintMessageIndex + 1) % bubbleMessages.size();
    afterDelay(HINT_HIDDEN_SECONDS, &KavriSecurityCompositeOverlay::showHintMessage);
}

void KavriSecurityCompositeOverlay::afterDelay(double delay, void (KavriSecurityCompositeOverlay::*step)()) {
    std::weak_ptr<KavriSecurityCompositeOverlay> weakSelf =
        std::static_pointer_cast<KavriSecurityCompositeOverlay>(shared_from_this());
    platform::DispatchQueue::main().asyncAfter(platform::seconds(delay),
                                               [weakSelf, step, generation = showingGeneration] {
                                                   auto self = weakSelf.lock();
                                                   // A released screen or a changed generation drops
                                                   // the step, which ends that loop.
                                                   if (!self || self->showingGeneration != generation) return;
                                                   ((*self).*step)();
                                               });
}

}  // namespace kavri
