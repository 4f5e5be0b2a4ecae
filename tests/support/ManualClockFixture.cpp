/*
 * Implements the manual-clock fixture and a log capture. SetUp installs a fresh manual clock as
 * the current clock. Tests move time with `advance` or drain work with `runUntilIdle` on the main
 * run loop. TearDown drains pending work before clearing the clock. LogCapture routes every AppLog
 * line into shared state until it is destroyed.
 */
#include "ManualClockFixture.hpp"

#include <mutex>

#include "basics/AppLog.hpp"

namespace kavri::test {

void ManualClockTest::SetUp() {
    clock = std::make_shared<platform::ManualClock>();
    platform::setCurrentClock(clock);
}

void ManualClockTest::TearDown() {
    // Draining first lets work still queued run against the manual clock; a run loop that never
    // settles fails the test.
    ASSERT_TRUE(platform::MainRunLoop::shared().runUntilIdle());
    platform::setCurrentClock(nullptr);
}

void ManualClockTest::advance(platform::Duration duration) {
    ASSERT_TRUE(platform::MainRunLoop::shared().advance(duration)) << "system did not come to rest";
}

void ManualClockTest::runUntilIdle() {
    ASSERT_TRUE(platform::MainRunLoop::shared().runUntilIdle()) << "system did not come to rest";
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
    // The sink holds the shared state rather than `this`, so the storage outlives any copy of the
    // lambda.
    AppLog::setSink([state = state_](const std::string& line) {
        std::lock_guard lock(state->mutex);
        state->lines.push_back(line);
    });
}

LogCapture::~LogCapture() {
    AppLog::setSink(nullptr);
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

std::vector<std::string> LogCapture::messages() const {
    std::vector<std::string> result;
    for (const auto& line : lines()) {
        auto separator = line.find(" | ");
        // Keeps the text after the first " | ", so "I | started" gives "started"; a line without
        // that separator stays whole.
        result.push_back(separator == std::string::npos ? line : line.substr(separator + 3));
    }
    return result;
}

bool LogCapture::contains(const std::string& fragment) const {
    for (const auto& line : lines()) {
        if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

}  // namespace kavri::test
