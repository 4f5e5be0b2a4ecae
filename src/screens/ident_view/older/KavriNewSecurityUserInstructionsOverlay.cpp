/*
 * Runs the security-feature banner. createView() reads the texts and the countdown length from the
 * service. onShow() resets the countdown arming, starts the sweep, sets the header's initial title
 * and observes the service. Tracker results are moved to the main queue and passed to apply(). The
 * first held document arms the service's countdown; each held result shows processing and the bar.
 * A lost document brings back the highlighted state, the gray background, the sweep and the
 * initial header. The card's progress callbacks pick header hints, and onCountedDown() reports the
 * end of the countdown to the service.
 */
#include "screens/ident_view/older/KavriNewSecurityUserInstructionsOverlay.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "services/KavriSecurityService.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

namespace {

using Keys = KavriTextService::Keys;
using State = KavriNewUserInstructionsView::UserInstructionState;

// Looks up one themed text through the shared text service.
std::string newSecurityUserInstructionsOverlayText(Keys key) {
    return KavriTextService::shared().text(key);
}

}  // namespace

KavriNewSecurityUserInstructionsOverlay::KavriNewSecurityUserInstructionsOverlay(
    std::shared_ptr<KavriSecurityService> securityService,
    std::shared_ptr<KavriSecurityHeaderInstrucitonOverlay> headerOverlay, TrackingSource tracking)
    : KavriNewUserInstructionsOverlay("", "", "", "", std::nullopt),
      securityService(std::move(securityService)),
      headerOverlay(std::move(headerOverlay)),
      trackerListening(std::move(tracking)) {}

std::optional<std::string> KavriNewSecurityUserInstructionsOverlay::getXibFile(const std::type_info*) const {
    return KavriOverlayView::getXibFile(&typeid(KavriNewUserInstructionsOverlay));
}

std::shared_ptr<platform::View> KavriNewSecurityUserInstructionsOverlay::createView(const platform::Rect& frame) {
    // The server's texts and countdown length arrive after the screens are built.
    normalText = highlightedText = processingText =
        newSecurityUserInstructionsOverlayText(Keys::kavri_platform_securityfeature_v3_message);
    successText = newSecurityUserInstructionsOverlayText(Keys::kavri_platform_tick_success);
    // Without a service there is no progress duration, so the card would sweep instead of showing
    // a countdown bar.
    progressDuration = securityService ? std::optional(securityService->getTotalProcessTime()) : std::nullopt;
    auto root = KavriNewUserInstructionsOverlay::createView(frame);
    // The highlighted state replaces the normal state that the base createView set, before any
    // tracker result can arrive.
    setCardState(State::highlighted);
    trackerListening.start(std::dynamic_pointer_cast<KavriTrackingServiceListener>(shared_from_this()));
    return root;
}

void KavriNewSecurityUserInstructionsOverlay::onShow(const std::shared_ptr<KavriServiceBase>&) {
    // Reset on every showing, so the first held document after this showing arms the countdown
    // again.
    isTimerStarted = false;
    showScanning();
    // The initial title appears without animation; only the tilting hints animate.
    setHeaderTitle(newSecurityUserInstructionsOverlayText(Keys::kavri_platform_securityfeature_v3_header_initial),
                   false);
    observeStep(securityService);
}

void KavriNewSecurityUserInstructionsOverlay::cleanup() {
    trackerListening.stop();
    KavriNewUserInstructionsOverlay::cleanup();
}

void KavriNewSecurityUserInstructionsOverlay::setHeaderTitle(const std::string& title, bool isShowAnimation) {
    if (auto header = headerOverlay.lock()) header->updateHeaderTitle(title, isShowAnimation);
}

void KavriNewSecurityUserInstructionsOverlay::onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) {
    if (!result) return;
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    platform::DispatchQueue::main().async([weakSelf, held = result->successfull] {
        if (auto self = std::static_pointer_cast<KavriNewSecurityUserInstructionsOverlay>(weakSelf.lock())) {
            self->apply(held);
        }
    });
}

void KavriNewSecurityUserInstructionsOverlay::apply(bool held) {
    auto card = instructionsView.lock();
    // Once the card shows success, tracker results are ignored; without a card nothing happens.
    if (!card || card->state() == State::success) return;
    if (held) {
        // Arms the service's countdown only once per showing, however many held results follow.
        if (!isTimerStarted) {
            isTimerStarted = true;
            if (securityService) securityService->onStartedCountingDown();
        }
        card->setState(State::processing);
        // Called on every held result, not only the first.
        card->startProgess();
        return;
    }
    // The countdown keeps running while the document is lost; the hints wait for the bar.
    card->setState(State::highlighted);
    card->backgroundView->setBackgroundColor(KavriStyle::color(KavriStyle::Color::Gray2));
    card->startScanning();
    setHeaderTitle(newSecurityUserInstructionsOverlayText(Keys::kavri_platform_securityfeature_v3_header_initial),
                   false);
}

void KavriNewSecurityUserInstructionsOverlay::onProgressBarUpdated(float progress, float max) {
    // Example: with max 9, progress 2 gives startTilting, progress 4 gives continuouslyTilting (3
    // ≤ 4 < 6), and progress 7 gives keepTilting.
    const Keys hint = progress < max / 3       ? Keys::kavri_platform_securityfeature_v3_header_startTilting
                      : progress < 2 * max / 3 ? Keys::kavri_platform_securityfeature_v3_header_continuouslyTilting
                                               : Keys::kavri_platform_securityfeature_v3_header_keepTilting;
    setHeaderTitle(newSecurityUserInstructionsOverlayText(hint), true);
}

void KavriNewSecurityUserInstructionsOverlay::onCountedDown() {
    // Only tells the service that the countdown finished; without a service nothing happens.
    if (securityService) securityService->onCountDownimerFinished();
}

}  // namespace kavri
