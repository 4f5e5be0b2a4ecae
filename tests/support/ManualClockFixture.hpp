#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/MainRunLoop.hpp"

namespace kavri::test {

/// Installs a ManualClock for the test and restores the system clock afterwards. Delays and
/// timers then fire only when the test advances time.
class ManualClockTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Moves time forward, running everything that falls due; fails the test if the system does
    /// not come to rest.
    void advance(platform::Duration duration);
    void advanceSeconds(double secondsToAdvance) { advance(platform::seconds(secondsToAdvance)); }
    void runUntilIdle();

    std::shared_ptr<platform::ManualClock> clock;
};

/// Collects AppLog lines while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines() const;
    /// Lines with the time stamp cut off: "component | message".
    std::vector<std::string> messages() const;
    bool contains(const std::string& fragment) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace kavri::test
