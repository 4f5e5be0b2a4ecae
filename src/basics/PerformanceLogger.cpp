/*
 * Counts messages and bytes between start() and stop(), keeps named timing intervals and counters,
 * and writes them all to the debug log on dump, with every field behind one mutex. start() arms a
 * repeating timer that reaches the logger only through the shared TimerTarget, which it holds
 * weakly, so the destructor can cut that link under the target's own mutex before the logger's
 * fields go away. stop() ends the timer and dumps once more. Times are wall-clock milliseconds.
 */
#include "basics/PerformanceLogger.hpp"

#include <cstdio>

#include "basics/AppLog.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/Timer.hpp"

namespace kavri {

namespace {
uint64_t now() {
    return platform::wallClockMillis();
}

// Differences of wall-clock readings; a clock set back in between counts as no time.
uint64_t elapsed(uint64_t from, uint64_t to) {
    // Example: from 5000 to 4800 gives 0, not a wrapped huge unsigned value.
    return to > from ? to - from : 0;
}

// The pattern may use up to two doubles; output longer than 127 characters is cut off by snprintf.
std::string format(const char* pattern, double a, double b = 0) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

const std::string kRule(60, '-');
}  // namespace

PerformanceLogger::PerformanceLogger(std::string tag, bool enabled) : tag_(std::move(tag)), enabled_(enabled) {}

PerformanceLogger::~PerformanceLogger() {
    {
        // Clearing the target first, under its mutex, waits for a dump the timer is running and
        // makes every later tick find no logger; only then is the timer stopped.
        std::lock_guard target(timerTarget_->mutex);
        timerTarget_->logger = nullptr;
    }
    std::lock_guard lock(mutex_);
    if (timer_) timer_->invalidate();
}

void PerformanceLogger::start() {
    if (!enabled_) return;
    std::shared_ptr<platform::Timer> previous;
    {
        std::lock_guard lock(mutex_);
        startTime_ = now();
        stopTime_ = 0;
        counter_ = 0;
        size_ = 0;
        // The old timer is moved out under the lock and invalidated after mutex_ is released.
        previous = std::move(timer_);
        timer_ = platform::Timer::scheduledTimer(platform::seconds(DUMP_INTERVAL_IN_SECONDS), true,
                                                 [target = std::weak_ptr(timerTarget_)](platform::Timer&) {
                                                     auto held = target.lock();
                                                     if (!held) return;
                                                     std::lock_guard alive(held->mutex);
                                                     if (held->logger) held->logger->dump();
                                                 });
    }
    if (previous) previous->invalidate();
}

void PerformanceLogger::stop() {
    if (!enabled_) return;
    std::lock_guard lock(mutex_);
    stopTime_ = now();
    // A stop with no timer running, such as a second stop(), records the time but writes nothing.
    if (!timer_) return;
    timer_->invalidate();
    timer_.reset();
    // A start time of 0 means start() never ran, so there is nothing to dump.
    if (startTime_ != 0) dumpLocked();
}

void PerformanceLogger::log(size_t byteCount) {
    if (!enabled_) return;
    std::lock_guard lock(mutex_);
    counter_ += 1;
    size_ += static_cast<int64_t>(byteCount);
}

void PerformanceLogger::startMeasuring(const std::string& name) {
    std::lock_guard lock(mutex_);
    runningMeasurements_[name] = now();
}

void PerformanceLogger::stopMeasuring(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto running = runningMeasurements_.find(name);
    if (running == runningMeasurements_.end()) return;
    // The start stays in runningMeasurements_, so each later stop measures again from that same
    // start.
    measurementSummaries_[name] += elapsed(running->second, now());
    measurementCounts_[name] += 1;
}

void PerformanceLogger::markMeasurement(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto running = runningMeasurements_.find(name);
    if (running != runningMeasurements_.end()) {
        measurementSummaries_[name] += elapsed(running->second, now());
        measurementCounts_[name] += 1;
    }
    // Consecutive marks form back-to-back intervals: marks at 100, 250 and 400 ms add 150 twice,
    // giving sum 300 and count 2.
    runningMeasurements_[name] = now();
}

void PerformanceLogger::countMeasurement(const std::string& name) {
    std::lock_guard lock(mutex_);
    // try_emplace stores 0 only for a new name, so the third call for a name leaves 2.
    auto [entry, inserted] = runningMeasurementsCounts_.try_emplace(name, 0);
    if (!inserted) entry->second += 1;
}

void PerformanceLogger::dump() {
    std::lock_guard lock(mutex_);
    dumpLocked();
}

void PerformanceLogger::dumpLocked() {
    // Example: start at 1000, stop at 3500 gives 2.50 s; 50 messages and 100000 bytes then give
    // 20.00 Msg/s and 40.00 KB/s.
    const uint64_t end = stopTime_ != 0 ? stopTime_ : now();
    const uint64_t duration = elapsed(startTime_, end);
    // A zero duration (never started, or the clock set back) skips the rate lines, which would
    // divide by zero.
    if (duration != 0) {
        const double interval = static_cast<double>(duration) / 1000.0;
        AppLog::debug(tag_, kRule);
        AppLog::debug(tag_, format("Interval: %.2f s", interval));
        AppLog::debug(tag_, format("Msg/s: %.2f; KB/s: %.2f", static_cast<double>(counter_) / interval,
                                   static_cast<double>(size_) / interval / 1000.0));
    }
    for (const auto& [name, sum] : measurementSummaries_) {
        auto count = measurementCounts_.find(name);
        if (count == measurementCounts_.end()) {
            AppLog::debug(tag_, "Measurement (average) with count is nil");
        } else if (count->second == 0) {
            AppLog::debug(tag_, "Measurement (average) with count is zero");
        } else {
            // Integer division of the millisecond sum: 305 over 2 counts shows 152 ms.
            AppLog::debug(tag_, "Measurement (average): " + name + ", " + std::to_string(sum / count->second) + " ms");
        }
    }
    for (const auto& [name, count] : runningMeasurementsCounts_) {
        AppLog::debug(tag_, "Measurement (count): " + name + ", count = " + std::to_string(count));
    }
    AppLog::debug(tag_, kRule);
}

}  // namespace kavri
