/*
 * Throttles work to one run per interval, measured from when the previous run finished.
 */
#include "basics/IntervalExecutor.hpp"

#include "platform/dispatch/Clock.hpp"

namespace kavri {

void IntervalExecutor::executeWithInterval(const std::function<void()>& closure) {
    const uint64_t now = platform::wallClockMillis();
    const uint64_t last = lastTimestamp_.load();
    const bool clockSetBack = now < last;
    // With interval 1000 and last 5000, now 6000 skips and 6001 runs.
    if (!clockSetBack && now - last <= interval_) return;
    closure();
    lastTimestamp_.store(platform::wallClockMillis());
}

}  // namespace kavri
