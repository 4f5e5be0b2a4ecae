#pragma once

#include <functional>
#include <memory>

#include "services/system/KavriTrackingService.hpp"
#include "services/system/KavriTrackingServiceProtocol.hpp"

namespace kavri {

class KavriOverlayView;

/// Shows an overlay's loading indicator while the tracker holds the document and hides it when
/// the document is lost. It listens to the tracking service between start() and stop() (or its
/// own destruction) through a relay that holds the overlay weakly: the tracking thread never
/// keeps a screen alive, and results still queued when the listening ends change nothing.
class KavriLoadingFollowsTracker {
public:
    using TrackingSource = std::function<std::shared_ptr<KavriTrackingServiceProtocol>()>;

    /// Without a source, the orchestrator's tracking service.
    explicit KavriLoadingFollowsTracker(TrackingSource tracking = nullptr);
    ~KavriLoadingFollowsTracker();
    KavriLoadingFollowsTracker(const KavriLoadingFollowsTracker&) = delete;
    KavriLoadingFollowsTracker& operator=(const KavriLoadingFollowsTracker&) = delete;

    /// Starts listening for `overlay` (stopping an earlier listening first). Main queue.
    void start(const std::shared_ptr<KavriOverlayView>& overlay);
    void stop();
    /// Hands one result to the overlay on the main queue, holding it weakly.
    static void handOver(std::weak_ptr<KavriOverlayView> overlay, const std::shared_ptr<KavriTrackingResult>& result);

private:
    class Relay;
    static void apply(KavriOverlayView& overlay, bool held);
    const TrackingSource tracking;
    std::shared_ptr<KavriTrackingServiceProtocol> listened;
    std::shared_ptr<Relay> relay;
};

}  // namespace kavri
