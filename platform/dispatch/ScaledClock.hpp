#pragma once

#include "platform/dispatch/Clock.hpp"

namespace kavri::platform {

/// A clock that runs `factor` times faster than real time, for test runs of a whole session:
/// countdowns, reconnect waits and expiries of the framework pass in a fraction of their real
/// length. Monotonic and wall time both start at the real readings of the moment of
/// construction and then advance `factor` times faster, and so does the boot-time reading,
/// sleeps included. Callbacks fire on the timer thread of
/// an inner system clock, at the real moment that matches their deadline, and the clock reads at
/// least the deadline when they run.
///
/// Only the framework's own delays go through it: socket, TLS and HTTP timeouts keep measuring
/// real time, and a limit on a network peer scheduled on it asks for spanOfRealTime().
class ScaledClock final : public Clock {
public:
    /// Throws std::invalid_argument unless `factor` is finite and positive.
    explicit ScaledClock(double factor);

    TimePoint now() const override;
    Duration sinceBoot() const override;
    uint64_t wallMillis() const override;
    /// `real` times the factor.
    Duration spanOfRealTime(Duration real) const override;
    uint64_t schedule(TimePoint deadline, std::function<void()> fire) override;
    void cancel(uint64_t id) override;

    double factor() const { return factor_; }

private:
    // Scaled time elapsed since construction, in nanoseconds.
    Duration elapsed() const;
    Duration scaled(Duration real) const;

    const double factor_;
    const TimePoint realStart_;
    const uint64_t wallStartMillis_;
    SystemClock inner_;
    const Duration bootStart_;
};

}  // namespace kavri::platform
