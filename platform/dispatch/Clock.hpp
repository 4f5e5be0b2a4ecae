#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace kavri::platform {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::steady_clock::time_point;

/// Seconds as a Duration, for delays written the way the framework states them (0.5 s, 3.0 s).
constexpr Duration seconds(double value) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(value));
}
constexpr Duration milliseconds(int64_t value) {
    return std::chrono::milliseconds(value);
}

/// Source of monotonic time, wall time and delayed callbacks for the whole process.
///
/// Every delay in the framework (asyncAfter, timers, keep-alive, reconnect plans) goes through
/// the current clock, so that tests can swap in a ManualClock and run time forward exactly.
class Clock {
public:
    virtual ~Clock() = default;

    /// Monotonic time; never goes back. It stands still while the system sleeps.
    virtual TimePoint now() const = 0;
    /// Time since the system started, the time it slept included (the boot-time clock); never
    /// goes back. Awake it moves as now() does; while the system sleeps only this reading moves.
    /// For spans that must count a sleep, such as the time the application spent away.
    virtual Duration sinceBoot() const = 0;
    /// Wall-clock time in milliseconds since 1970; may jump either way.
    virtual uint64_t wallMillis() const = 0;
    /// The same with the fraction of a millisecond kept.
    virtual double wallMillisWithFraction() const { return static_cast<double>(wallMillis()); }
    /// How long on this clock a span of real time lasts: the span itself, except on a clock that
    /// runs faster than real time. For limits that must measure real time, such as how long a
    /// network peer may take to answer, scheduled on this clock.
    virtual Duration spanOfRealTime(Duration real) const { return real; }

    /// Calls `fire` once `deadline` has passed: on the clock's own timer thread for the system
    /// clock, from ManualClock::fireNextDue for the manual one. `fire` must be short (it usually
    /// posts work to a queue). Returns an id for cancel().
    virtual uint64_t schedule(TimePoint deadline, std::function<void()> fire) = 0;
    /// Drops a scheduled callback that has not fired yet; unknown ids are ignored.
    virtual void cancel(uint64_t id) = 0;
};

/// The real clocks: steady_clock, system_clock and one timer thread.
class SystemClock final : public Clock {
public:
    SystemClock();
    ~SystemClock() override;
    TimePoint now() const override;
    Duration sinceBoot() const override;
    uint64_t wallMillis() const override;
    double wallMillisWithFraction() const override;
    uint64_t schedule(TimePoint deadline, std::function<void()> fire) override;
    void cancel(uint64_t id) override;

private:
    struct State;
    std::shared_ptr<State> state_;
};

/// A clock that moves only when told to. Scheduled callbacks fire in deadline order, ties in
/// the order they were scheduled, and the clock reads exactly each deadline while its callback
/// runs. The wall clock moves with it and can be set on its own (for a clock set back); the
/// boot-time reading moves with it and can be moved on its own (for a system that slept).
class ManualClock final : public Clock {
public:
    explicit ManualClock(uint64_t wallMillisAtStart = 1'700'000'000'000ULL);

    TimePoint now() const override;
    Duration sinceBoot() const override;
    uint64_t wallMillis() const override;
    double wallMillisWithFraction() const override;
    uint64_t schedule(TimePoint deadline, std::function<void()> fire) override;
    void cancel(uint64_t id) override;

    /// Fires the earliest callback due at or before `limit`, moving the clock to its deadline.
    /// Returns false when none is due.
    bool fireNextDue(TimePoint limit);
    /// Moves the clock forward to `target` without firing anything (never backwards).
    void setNow(TimePoint target);
    /// Sets the wall clock; the monotonic clock is unaffected.
    void setWallMillis(uint64_t millis);
    /// The system sleeps for `slept`: the boot-time reading moves forward by it, the monotonic
    /// and wall readings stand still and nothing fires.
    void sleepSystem(Duration slept);
    std::optional<TimePoint> nextDeadline() const;
    size_t scheduledCount() const;

private:
    mutable std::mutex mutex_;
    TimePoint now_;
    int64_t wallOffsetMillis_;  // wall time = offset + monotonic time in ms
    Duration slept_{0};         // boot time = monotonic time + the sleeps
    uint64_t nextId_ = 1;
    struct Key {
        TimePoint deadline;
        uint64_t id;
        bool operator<(const Key& other) const {
            return deadline != other.deadline ? deadline < other.deadline : id < other.id;
        }
    };
    std::map<Key, std::function<void()>> entries_;
};

/// The process-wide clock; the system clock unless a test installed another.
Clock& currentClock();
std::shared_ptr<Clock> currentClockShared();
/// Installs `clock` (nullptr restores the system clock). Only tests call this, while no
/// delayed work of the previous clock is pending.
void setCurrentClock(std::shared_ptr<Clock> clock);

/// Wall-clock milliseconds since 1970 of the current clock.
inline uint64_t wallClockMillis() {
    return currentClock().wallMillis();
}
/// Wall-clock milliseconds since 1970 of the current clock, fraction kept.
inline double wallClockMillisWithFraction() {
    return currentClock().wallMillisWithFraction();
}

}  // namespace kavri::platform
