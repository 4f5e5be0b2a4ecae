/*
 * Checks ScaledClock, which runs time faster than real time by a positive, finite factor. Bad
 * factors throw, and scheduled callbacks run in deadline order, no earlier than their scaled
 * deadlines, while the wall and boot clocks keep pace.
 */
#include "platform/dispatch/ScaledClock.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace kavri::platform {
namespace {

TEST(ScaledClockTest, RefusesFactorsThatAreNotPositiveAndFinite) {
    for (double factor :
         {0.0, -2.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_THROW(ScaledClock{factor}, std::invalid_argument) << factor;
    }
}

TEST(ScaledClockTest, CallbacksRunNoEarlierThanTheirScaledDeadline) {
    ScaledClock clock(1000);
    std::mutex mutex;
    std::condition_variable fired;
    std::vector<std::pair<int, TimePoint>> readings;
    const auto start = clock.now();
    const auto wallStart = clock.wallMillis();
    const auto bootStart = clock.sinceBoot();
    // Two and three seconds of scaled time: a few milliseconds of real time.
    for (int delaySeconds : {3, 2}) {
        const auto deadline = start + seconds(delaySeconds);
        // Scheduling 3 s before 2 s shows that firing follows deadlines, not the order of
        // scheduling.
        clock.schedule(deadline, [&, delaySeconds] {
            std::lock_guard lock(mutex);
            readings.emplace_back(delaySeconds, clock.now());
            fired.notify_all();
        });
    }

    std::unique_lock lock(mutex);
    // The callbacks run while this thread waits on the condition variable, which releases the
    // mutex; the 10 s limit bounds the wait.
    ASSERT_TRUE(fired.wait_for(lock, std::chrono::seconds(10), [&] { return readings.size() == 2; }));
    EXPECT_EQ(readings[0].first, 2);
    EXPECT_EQ(readings[1].first, 3);
    for (const auto& [delaySeconds, reading] : readings) EXPECT_GE(reading, start + seconds(delaySeconds));
    // The wall and boot-time clocks run with the monotonic one.
    EXPECT_GE(clock.wallMillis(), wallStart + 2999);
    EXPECT_GE(clock.sinceBoot(), bootStart + seconds(3));
}

}  // namespace
}  // namespace kavri::platform
