/*
 * Lets a listener receive tracker results without the tracking service owning it. start() builds a
 * forwarder that holds the listener weakly and registers it; stop() and the destructor unregister
 * and drop it.
 */
#include "screens/ident_view/tracking/KavriWeakTrackingListening.hpp"

#include "services/KavriIdentOrchestrator.hpp"

namespace kavri {

class KavriWeakTrackingListening::Forwarder : public KavriTrackingServiceListener {
public:
    explicit Forwarder(std::weak_ptr<KavriTrackingServiceListener> target) : target(std::move(target)) {}
    void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) override {
        // Once the listener is gone, results are dropped until stop() runs.
        if (auto listener = target.lock()) listener->onTrackerResult(result);
    }

private:
    const std::weak_ptr<KavriTrackingServiceListener> target;
};

KavriWeakTrackingListening::KavriWeakTrackingListening(TrackingSource tracking)
    : tracking(tracking ? std::move(tracking) : [] {
          return std::shared_ptr<KavriTrackingServiceProtocol>(KavriIdentOrchestrator::shared().trackingService());
      }) {}

KavriWeakTrackingListening::~KavriWeakTrackingListening() {
    stop();
}

void KavriWeakTrackingListening::start(std::weak_ptr<KavriTrackingServiceListener> listener) {
    // A second start() therefore never leaves the old forwarder registered.
    stop();
    listened = tracking();
    if (!listened) return;
    forwarder = std::make_shared<Forwarder>(std::move(listener));
    listened->addListener(forwarder);
}

void KavriWeakTrackingListening::stop() {
    if (listened && forwarder) listened->removeListener(forwarder);
    listened = nullptr;
    forwarder = nullptr;
}

}  // namespace kavri
