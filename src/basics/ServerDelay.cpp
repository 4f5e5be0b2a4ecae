/*
 * Clamps server delays to 0 … one hour in their own unit, then converts milliseconds into a clock
 * duration or fractional seconds, and whole seconds into a duration. Example: −5 ms becomes 0, and
 * 5000000 ms becomes 3600000 ms.
 */
#include "basics/ServerDelay.hpp"

#include <algorithm>

namespace kavri {

int64_t ServerDelay::boundedMilliseconds(int64_t milliseconds) {
    return std::clamp<int64_t>(milliseconds, 0, longestMilliseconds);
}

platform::Duration ServerDelay::duration(int64_t milliseconds) {
    return platform::milliseconds(boundedMilliseconds(milliseconds));
}

double ServerDelay::seconds(int64_t milliseconds) {
    // Example: 1500 ms gives 1.5.
    return static_cast<double>(boundedMilliseconds(milliseconds)) / 1000.0;
}

int64_t ServerDelay::boundedSeconds(int64_t seconds) {
    return std::clamp<int64_t>(seconds, 0, longestSeconds);
}

platform::Duration ServerDelay::durationOfSeconds(int64_t seconds) {
    return std::chrono::seconds(boundedSeconds(seconds));
}

}  // namespace kavri
