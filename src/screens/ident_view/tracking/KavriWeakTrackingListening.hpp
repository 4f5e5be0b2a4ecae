#pragma once

#include <memory>

#include "screens/ident_view/tracking/KavriLoadingFollowsTracker.hpp"
#include "services/system/KavriTrackingService.hpp"
#include "services/system/KavriTrackingServiceProtocol.hpp"

namespace kavri {

/// Registers a screen that is itself a tracking listener with a tracking service without the
/// service's listener list owning it: the service holds a forwarder that holds the screen
/// weakly and passes each result on (on the tracker's thread) while the screen lives.
/// Listening lasts from start() to stop() or the destruction of this object. Main queue.
class KavriWeakTrackingListening {
public:
    using TrackingSource = KavriLoadingFollowsTracker::TrackingSource;

    /// Without a source, the orchestrator's tracking service.
    explicit KavriWeakTrackingListening(TrackingSource tracking = nullptr);
    ~KavriWeakTrackingListening();
    KavriWeakTrackingListening(const KavriWeakTrackingListening&) = delete;
    KavriWeakTrackingListening& operator=(const KavriWeakTrackingListening&) = delete;

    /// Listens for `listener`, ending an earlier listening first.
    void start(std::weak_ptr<KavriTrackingServiceListener> listener);
    /// Takes the forwarder off the service; a result being handed over finishes first.
    void stop();
    bool isListening() const { return forwarder != nullptr; }

private:
    class Forwarder;
    const TrackingSource tracking;
    std::shared_ptr<KavriTrackingServiceProtocol> listened;
    std::shared_ptr<Forwarder> forwarder;
};

}  // namespace kavri
