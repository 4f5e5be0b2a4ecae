#pragma once

#include <functional>
#include <memory>

namespace kavri {

class Corners;
class KavriImage;
class KavriTrackingServiceListener;

/// How the orchestrator and the step services hold the document tracking service: start the
/// tracker on a document image, stop it, and follow its results through listeners.
class KavriTrackingServiceProtocol {
public:
    virtual ~KavriTrackingServiceProtocol() = default;

    /// Learns the document within `corners` (pixels of `image`) in the background and calls
    /// `result` there with the outcome; tracking is active from a successful start on.
    virtual void startTracking(const std::shared_ptr<KavriImage>& image, const Corners& corners,
                               std::function<void(bool)> result) = 0;
    /// Clears the tracking-active flag: no further frames are tracked.
    virtual void stopTracking() = 0;
    virtual bool isTrackingActive() const = 0;
    /// Listeners are told of every tracked frame on the tracker's thread; one object is added once.
    virtual void addListener(const std::shared_ptr<KavriTrackingServiceListener>& listener) = 0;
    virtual void removeListener(const std::shared_ptr<KavriTrackingServiceListener>& listener) = 0;
};

}  // namespace kavri
