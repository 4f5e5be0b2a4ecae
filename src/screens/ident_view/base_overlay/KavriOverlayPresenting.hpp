#pragma once

#include <memory>

namespace kavri {

class KavriOverlayView;

/// What an overlay may ask of the presenter that shows it: to be taken off the screen. The
/// presenter decides what comes next; an overlay never replaces another one itself.
class KavriOverlayPresenting {
public:
    virtual ~KavriOverlayPresenting() = default;
    /// Any thread. Later, on the main queue: the overlay's view leaves the screen, the overlay
    /// is cleaned up, and the presenter goes on with what waits.
    virtual void removeOverlay(const std::shared_ptr<KavriOverlayView>& overlay) = 0;
};

}  // namespace kavri
