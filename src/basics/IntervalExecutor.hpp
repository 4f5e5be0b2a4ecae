#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace kavri {

/// Runs work only when more than `interval` milliseconds of wall-clock time have passed since
/// the work last finished. Takes no lock: two callers that both find the work due may both run it.
class IntervalExecutor {
public:
    explicit IntervalExecutor(uint64_t intervalInMiliseconds) : interval_(intervalInMiliseconds) {}

    /// Runs `closure` on the calling thread when due. A wall clock set back before the last run
    /// counts as due.
    void executeWithInterval(const std::function<void()>& closure);

    uint64_t lastTimestamp() const { return lastTimestamp_.load(); }
    void setLastTimestamp(uint64_t value) { lastTimestamp_.store(value); }
    uint64_t interval() const { return interval_; }

private:
    const uint64_t interval_;
    std::atomic<uint64_t> lastTimestamp_{0};
};

}  // namespace kavri
