/*
 * Drives the tracking card. createView registers a forwarder with the tracking service and onShow
 * adds it to the motion service. Each tracker result is projected onto the screen on the tracking
 * thread, then applied on the main queue as lit corner marks and saved to KavriLastCardResult. The
 * showing counter, raised by createView and cleanup, and the freeze flag set by setAllCornerColor
 * let queued blocks see that they are stale. stopListening, run by cleanup and the destructor,
 * takes the forwarder off both services.
 */
#include "screens/ident_view/tracking/KavriTrackingCardOverlay.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/ui/Screen.hpp"
#include "screens/ident_view/tracking/KavriLastCardResult.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {

/// What the tracking and motion services hold of a card: it passes their calls on while the card
/// lives, so a listener list never keeps a card alive.
class KavriTrackingCardOverlay::Forwarder : public KavriTrackingServiceListener, public KavriMotionServiceListener {
public:
    explicit Forwarder(std::weak_ptr<KavriTrackingCardOverlay> card) : card(std::move(card)) {}
    void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) override {
        if (auto target = card.lock()) target->onTrackerResult(result);
    }
    void onMotionResult(KavriMotionResult result) override {
        if (auto target = card.lock()) target->onMotionResult(result);
    }

private:
    const std::weak_ptr<KavriTrackingCardOverlay> card;
};

// Writes only the four flags; offset and height stay as they are.
void setAllCornersHighlighted(KavriTransparentCardView& card, bool highlighted) {
    card.isLeftTopCornerHighlighted = highlighted;
    card.isRightTopCornerHighlighted = highlighted;
    card.isLeftBottomCornerHighlighted = highlighted;
    card.isRightBottomCornerHighlighted = highlighted;
}

KavriTrackingCardOverlay::KavriTrackingCardOverlay(bool isBubbleMessageHiddenWhenPhoneStill, Sources sources)
    : borderColor(KavriStyle::color(KavriStyle::Color::Primary_Tracking)),
      isBubbleMessageHiddenWhenPhoneStill(isBubbleMessageHiddenWhenPhoneStill),
      sources(std::move(sources)) {}

KavriTrackingCardOverlay::~KavriTrackingCardOverlay() {
    stopListening();
}

std::shared_ptr<KavriTrackingServiceProtocol> KavriTrackingCardOverlay::trackingService() const {
    return sources.tracking ? sources.tracking : KavriIdentOrchestrator::shared().trackingService();
}

std::shared_ptr<KavriMotionService> KavriTrackingCardOverlay::motionService() const {
    return sources.motion ? sources.motion : KavriIdentOrchestrator::shared().motionService();
}

std::shared_ptr<platform::View> KavriTrackingCardOverlay::createView(const platform::Rect& frame) {
    // The card overlay base loads the card layout at `frame`, resizing with its container.
    auto root = KavriBaseCardViewOverlay::createView(frame);
    // Each build starts again in the tracking colour, undoing a colour left by setAllCornerColor.
    if (auto card = cardView()) card->highlightedCornerColor = KavriStyle::color(KavriStyle::Color::Primary_Tracking);
    // Blocks queued in an earlier showing now see a different count and return.
    ++showing;
    // A rebuilt card follows the tracker again, even if it was frozen.
    isIgnoringTrackingInfo = false;
    // One forwarder for the card's whole life, so stopListening removes the same object that was
    // added.
    if (!forwarder) {
        forwarder = std::make_shared<Forwarder>(std::static_pointer_cast<KavriTrackingCardOverlay>(
            std::static_pointer_cast<KavriOverlayView>(shared_from_this())));
    }
    if (auto tracking = trackingService()) {
        tracking->addListener(forwarder);
        // Held weakly so the card does not keep the service alive; stopListening removes from the
        // one actually listened to.
        listenedTracking = tracking;
    }
    return root;
}

void KavriTrackingCardOverlay::onShow(const std::shared_ptr<KavriServiceBase>&) {
    auto motion = motionService();
    // Without a forwarder (createView has not run), there is nothing to register.
    if (!motion || !forwarder) return;
    motion->addListener(forwarder);
    listenedMotion = motion;
}

void KavriTrackingCardOverlay::cleanup() {
    isIgnoringTrackingInfo = false;
    // Raised here too, so blocks queued before the clean-up return when they run after it.
    ++showing;
    stopListening();
    KavriBaseCardViewOverlay::cleanup();
}

void KavriTrackingCardOverlay::stopListening() {
    if (!forwarder) return;
    if (auto motion = listenedMotion.lock()) motion->removeListener(forwarder);
    // Waits for a result being handed to the listeners to finish: none reaches the card after.
    if (auto tracking = listenedTracking.lock()) tracking->removeListener(forwarder);
    listenedMotion.reset();
    listenedTracking.reset();
}

void KavriTrackingCardOverlay::onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) {
    // Runs on the tracking thread; since the flag is atomic, a frozen card also skips the
    // projection.
    if (isIgnoringTrackingInfo || !result) return;
    if (result->successfull) {
        showFrame(*result);
    } else {
        hideFrame();
    }
}

void KavriTrackingCardOverlay::onMotionResult(KavriMotionResult) {}

void KavriTrackingCardOverlay::showFrame(const KavriTrackingResult& result) {
    // Camera reads happen per result on the tracking thread; without a camera, the projection uses
    // default dimensions and no rotation.
    auto camera = sources.camera ? sources.camera : KavriIdentOrchestrator::shared().captureService();
    const auto dimensions = camera ? camera->currentCameraDimensions() : KavriCameraDimensions{};
    const float angle = camera ? camera->cameraAngle() : 0.0f;
    const auto document =
        TrackedDocumentOnScreen::project(result, dimensions, angle, platform::Screen::main().bounds().size);
    // The count at projection time, which applyHighlight compares on the main queue.
    const uint64_t projectedFor = showing;
    std::weak_ptr<KavriOverlayView> weakCard = weak_from_this();
    platform::DispatchQueue::main().async([weakCard, document, projectedFor] {
        if (auto card = std::static_pointer_cast<KavriTrackingCardOverlay>(weakCard.lock()))
            card->applyHighlight(document, projectedFor);
    });
}

void KavriTrackingCardOverlay::applyHighlight(const TrackedDocumentOnScreen& document, uint64_t projectedFor) {
    // For example, a result projected while showing was 3 and applied after cleanup raised it to 4
    // is dropped.
    if (isIgnoringTrackingInfo || showing != projectedFor) return;
    auto card = cardView();
    if (!card) return;
    // With no root view, compute's limit is 0 - 20 = -20, so bottom is first clamped to -20 and
    // then raised to the card's bottom.
    const auto highlight = CardCornerHighlight::compute(document, card->maskRect(),
                                                        view ? std::optional(view->frame().height()) : std::nullopt,
                                                        card->highlightedCornerBorderThickness);
    card->isLeftTopCornerHighlighted = highlight.isLeftTopCornerHighlighted;
    card->isRightTopCornerHighlighted = highlight.isRightTopCornerHighlighted;
    card->isLeftBottomCornerHighlighted = highlight.isLeftBottomCornerHighlighted;
    card->isRightBottomCornerHighlighted = highlight.isRightBottomCornerHighlighted;
    card->highlightedTopCornerMargin = highlight.highlightedTopCornerMargin;
    card->highlightedMashHeight = highlight.highlightedMashHeight;
    card->setNeedsDisplay();
    // Stored so KavriLastSuccessTrackingCardOverlay can redraw the same frame later.
    auto& last = KavriLastCardResult::shared();
    last.highlightedTopCornerMargin = highlight.highlightedTopCornerMargin;
    last.highlightedMashHeight = highlight.highlightedMashHeight;
}

void KavriTrackingCardOverlay::hideFrame() {
    // The same staleness test as applyHighlight, using the count read when the loss was seen.
    const uint64_t lostIn = showing;
    std::weak_ptr<KavriOverlayView> weakCard = weak_from_this();
    platform::DispatchQueue::main().async([weakCard, lostIn] {
        auto self = std::static_pointer_cast<KavriTrackingCardOverlay>(weakCard.lock());
        if (!self || self->isIgnoringTrackingInfo || self->showing != lostIn) return;
        auto card = self->cardView();
        if (!card) return;
        // The lit frame keeps its last offset and height.
        setAllCornersHighlighted(*card, false);
        card->setNeedsDisplay();
    });
}

void KavriTrackingCardOverlay::setBorderColor(const platform::Color& color) {
    borderColor = color;
}

void KavriTrackingCardOverlay::setAllCornerColor(const platform::Color& color) {
    // Set before the card check, so the card stays frozen even when no card view exists yet.
    isIgnoringTrackingInfo = true;
    auto card = cardView();
    if (!card) return;
    card->highlightedCornerColor = color;
    setAllCornersHighlighted(*card, true);
    card->setNeedsDisplay();
}

}  // namespace kavri
