/*
 * Speeds time up by factor: readings scale the real steady-clock span since construction and add
 * it to starting readings, while schedule maps a scaled deadline back to real time for an inner
 * SystemClock that does the waiting.
 */
#include "platform/dispatch/ScaledClock.hpp"

#include <cmath>
#include <stdexcept>

namespace kavri::platform {

namespace {
uint64_t realWallMillis() {
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}
}  // namespace

ScaledClock::ScaledClock(double factor)
    : factor_(factor),
      realStart_(std::chrono::steady_clock::now()),
      wallStartMillis_(realWallMillis()),
      bootStart_(inner_.sinceBoot()) {
    if (!std::isfinite(factor) || factor <= 0) throw std::invalid_argument("clock factor must be positive");
}

Duration ScaledClock::scaled(Duration real) const {
    // Truncates toward zero: factor 2.5 turns 3 ns into 7 ns.
    return Duration(static_cast<Duration::rep>(static_cast<double>(real.count()) * factor_));
}

Duration ScaledClock::elapsed() const {
    return scaled(std::chrono::steady_clock::now() - realStart_);
}

TimePoint ScaledClock::now() const {
    // realStart_ serves as origin of both real and scaled time, so at construction now() equals
    // the real reading.
    return realStart_ + elapsed();
}

Duration ScaledClock::sinceBoot() const {
    // Boot time before construction stays unscaled; only the part after bootStart_ is multiplied.
    return bootStart_ + scaled(inner_.sinceBoot() - bootStart_);
}

Duration ScaledClock::spanOfRealTime(Duration real) const {
    return scaled(real);
}

uint64_t ScaledClock::wallMillis() const {
    return wallStartMillis_ +
           static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed()).count());
}

uint64_t ScaledClock::schedule(TimePoint deadline, std::function<void()> fire) {
    // Rounded up, one nanosecond over: when the callback runs, now() must not read earlier than
    // the deadline, or a repeating timer would count the same period twice.
    const double scaledOffset = static_cast<double>((deadline - realStart_).count());
    // Factor 10, deadline 1000 ns past realStart_: real offset ceil(100) + 1 = 101 ns.
    const auto realOffset = Duration(static_cast<Duration::rep>(std::ceil(scaledOffset / factor_)) + 1);
    return inner_.schedule(realStart_ + realOffset, std::move(fire));
}

void ScaledClock::cancel(uint64_t id) {
    inner_.cancel(id);
}

}  // namespace kavri::platform
