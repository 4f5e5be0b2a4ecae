#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kavri {

namespace platform {
class Timer;
}

/// Throughput and timing statistics of one service, written under its tag at debug level every
/// 2.0 s while running and once more when stopped. Counting and measuring may be called from any
/// thread; start() and stop() from the main queue, whose run loop carries the dump timer. The
/// logger may be destroyed on any thread: a dump the timer is running finishes first, and the
/// timer never reaches a destroyed logger.
class PerformanceLogger {
public:
    static constexpr double DUMP_INTERVAL_IN_SECONDS = 2.0;

    PerformanceLogger(std::string tag, bool enabled);
    ~PerformanceLogger();
    PerformanceLogger(const PerformanceLogger&) = delete;
    PerformanceLogger& operator=(const PerformanceLogger&) = delete;

    /// When enabled: resets the message counters and starts the dump timer, stopping a timer
    /// left running by an earlier start(). Measurements are kept.
    void start();
    /// When enabled: records the stop time and, when a timer was running, stops it and dumps once.
    void stop();
    /// When enabled: counts one message of `byteCount` bytes.
    void log(size_t byteCount);

    void startMeasuring(const std::string& name);
    void stopMeasuring(const std::string& name);
    /// Closes the running interval of `name` (if any) and opens the next one.
    void markMeasurement(const std::string& name);
    /// The first call for a name stores 0, later ones add 1.
    void countMeasurement(const std::string& name);
    void dump();

    const std::string& tag() const { return tag_; }
    bool enabled() const { return enabled_; }

private:
    void dumpLocked();

    const std::string tag_;
    const bool enabled_;
    std::mutex mutex_;
    uint64_t startTime_ = 0;
    uint64_t stopTime_ = 0;
    int64_t counter_ = 0;
    int64_t size_ = 0;
    std::map<std::string, uint64_t> measurementSummaries_;
    std::map<std::string, uint64_t> measurementCounts_;
    std::map<std::string, uint64_t> runningMeasurements_;
    std::map<std::string, uint64_t> runningMeasurementsCounts_;
    std::shared_ptr<platform::Timer> timer_;
    // What the timer holds instead of the logger: cleared, under its mutex, by the destructor.
    struct TimerTarget {
        explicit TimerTarget(PerformanceLogger* owner) : logger(owner) {}
        std::mutex mutex;
        PerformanceLogger* logger;
    };
    const std::shared_ptr<TimerTarget> timerTarget_ = std::make_shared<TimerTarget>(this);
};

}  // namespace kavri
