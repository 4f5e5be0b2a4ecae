#pragma once

#include <vector>

#include "platform/dispatch/Clock.hpp"

namespace kavri::platform {

/// The system's app-store review prompt. An application only asks; the system decides whether a
/// prompt really appears, so nothing comes back. Here every request is recorded with the time of
/// the current clock, for tests and the example host. Systems older than the prompt do not offer
/// it: `isAvailable()` says whether this one does (configurable, true by default). Main thread only.
class StoreReviewController {
public:
    /// Asks the system for a review prompt; recorded only where the prompt is available.
    static void requestReview();

    static bool isAvailable();
    static void setAvailable(bool available);
    /// When each request was made, in order (monotonic time of the current clock).
    static const std::vector<TimePoint>& requests();
    /// Back to a fresh state: available, nothing requested (tests).
    static void reset();
};

}  // namespace kavri::platform
