/*
 * Ties an overlay's loading indicator to tracker results: start() registers a relay with the
 * tracking service, the relay posts each result's success flag to the main queue, and apply()
 * shows the default loading view when the document is held and hides it otherwise. stop() flags
 * the relay and unregisters it. handOver() posts a single result without a relay.
 */
#include "screens/ident_view/tracking/KavriLoadingFollowsTracker.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "services/KavriIdentOrchestrator.hpp"

namespace kavri {

class KavriLoadingFollowsTracker::Relay : public KavriTrackingServiceListener,
                                          public std::enable_shared_from_this<Relay> {
public:
    explicit Relay(std::weak_ptr<KavriOverlayView> overlay) : overlay(std::move(overlay)) {}
    void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) override {
        if (!result) return;
        // A result still queued when the listening ends reaches nothing: the next showing must
        // not start with an indicator its view does not have.
        std::weak_ptr<Relay> weakRelay = weak_from_this();
        // Only the bool is captured, so the queued block does not keep the result alive.
        platform::DispatchQueue::main().async([weakRelay, held = result->successfull] {
            auto relay = weakRelay.lock();
            if (!relay || !relay->listening) return;
            if (auto self = relay->overlay.lock()) apply(*self, held);
        });
    }

    const std::weak_ptr<KavriOverlayView> overlay;
    bool listening = true;  // main queue
};

// An empty source is replaced by one that asks the orchestrator at each start(), so the service
// read is the one current then.
KavriLoadingFollowsTracker::KavriLoadingFollowsTracker(TrackingSource tracking)
    : tracking(tracking ? std::move(tracking) : [] {
          return std::shared_ptr<KavriTrackingServiceProtocol>(KavriIdentOrchestrator::shared().trackingService());
      }) {}

KavriLoadingFollowsTracker::~KavriLoadingFollowsTracker() {
    stop();
}

void KavriLoadingFollowsTracker::start(const std::shared_ptr<KavriOverlayView>& overlay) {
    stop();
    listened = tracking();
    if (!listened) return;
    relay = std::make_shared<Relay>(overlay);
    listened->addListener(relay);
}

void KavriLoadingFollowsTracker::stop() {
    // Cleared before removal, so blocks this relay already queued return without touching the
    // overlay.
    if (relay) relay->listening = false;
    if (listened && relay) listened->removeListener(relay);
    listened = nullptr;
    relay = nullptr;
}

void KavriLoadingFollowsTracker::handOver(std::weak_ptr<KavriOverlayView> overlay,
                                          const std::shared_ptr<KavriTrackingResult>& result) {
    if (!result) return;
    platform::DispatchQueue::main().async([overlay = std::move(overlay), held = result->successfull] {
        if (auto self = overlay.lock()) apply(*self, held);
    });
}

void KavriLoadingFollowsTracker::apply(KavriOverlayView& overlay, bool held) {
    if (held) {
        overlay.showDefaultLoading();
    } else {
        overlay.hideLoadingView();
    }
}

}  // namespace kavri
