#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/ui/Color.hpp"
#include "screens/ident_view/base_overlay/KavriBaseCardViewOverlay.hpp"
#include "screens/ident_view/tracking/TrackingCardGeometry.hpp"
#include "services/system/KavriMotionService.hpp"
#include "services/system/KavriTrackingService.hpp"

namespace kavri {

class KavriCaptureServiceProtocol;

/// Lights (or darkens) all four corner marks of `card`; the caller asks for the redraw.
void setAllCornersHighlighted(KavriTransparentCardView& card, bool highlighted);

/// The card cut-out laid over the camera preview that follows the document tracker: for every
/// tracked frame it projects the document's corners onto the screen and lights each corner mark
/// whose document corner lies in the band spanning the card's width and, vertically, the card
/// and the document; the lit frame stretches to the document's height. A frame without the
/// document darkens all marks and keeps the frame's geometry. setAllCornerColor() freezes the
/// card until it is built again or cleaned up.
///
/// Threads: results arrive on the tracking service's thread, where the flag test and the
/// projection run; every view write (and the process-wide last geometry) happens on the main
/// queue, one block per result, holding the card weakly. A block queued before a freeze or a
/// clean-up does nothing when it runs after it.
///
/// The card is a tracking listener from createView() to cleanup() and a motion listener from
/// onShow() to cleanup(); the services hold a forwarder that holds the card weakly, and the
/// destructor takes it off them.
class KavriTrackingCardOverlay : public KavriBaseCardViewOverlay,
                                 public KavriMotionServiceListener,
                                 public KavriTrackingServiceListener {
public:
    /// Where the card reads the tracker, the motion service and the camera; an empty member
    /// means the orchestrator's.
    struct Sources {
        std::shared_ptr<KavriTrackingServiceProtocol> tracking;
        std::shared_ptr<KavriMotionService> motion;
        std::shared_ptr<KavriCaptureServiceProtocol> camera;
    };

    explicit KavriTrackingCardOverlay(bool isBubbleMessageHiddenWhenPhoneStill, Sources sources = {});
    ~KavriTrackingCardOverlay() override;

    /// The card's border colour (the theme's tracking colour); no drawing reads it.
    platform::Color borderColor;
    /// While true, tracker results are ignored: written on the main queue, read on the tracking
    /// thread.
    std::atomic<bool> isIgnoringTrackingInfo{false};
    /// Kept for motion verdicts; the motion service delivers none.
    const bool isBubbleMessageHiddenWhenPhoneStill;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;

    /// Tracking thread: follows the document, unless the card is frozen.
    void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) override;
    /// Nothing: the motion service delivers no results.
    void onMotionResult(KavriMotionResult result) override;

    /// Declared for the border colour; stores it and draws nothing.
    virtual void setBorderColor(const platform::Color& color);
    /// Main queue: freezes the card with all four corner marks lit in `color`.
    virtual void setAllCornerColor(const platform::Color& color);

protected:
    const Sources sources;

private:
    class Forwarder;
    void showFrame(const KavriTrackingResult& result);
    void hideFrame();
    /// Main queue: lights the marks for `document` when the showing it was projected for is
    /// still on and the card not frozen.
    void applyHighlight(const TrackedDocumentOnScreen& document, uint64_t showing);
    std::shared_ptr<KavriTrackingServiceProtocol> trackingService() const;
    std::shared_ptr<KavriMotionService> motionService() const;
    void stopListening();

    std::shared_ptr<Forwarder> forwarder;
    std::weak_ptr<KavriTrackingServiceProtocol> listenedTracking;
    std::weak_ptr<KavriMotionService> listenedMotion;
    /// Counts createView() and cleanup() calls, so that a block queued for one showing does
    /// nothing in the next.
    std::atomic<uint64_t> showing{0};
};

}  // namespace kavri
