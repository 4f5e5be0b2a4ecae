#include "basics/PerformanceLogger.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ManualClockFixture.hpp"
#include "basics/AppLog.hpp"

namespace kavri {
namespace {

class PerformanceLoggerTest : public test::ManualClockTest {
protected:
    // "OCRService" is a component whose debug lines are written.
    PerformanceLogger logger{"OCRService", true};
    test::LogCapture capture;
    const std::string rule = "OCRService | " + std::string(60, '-');

    size_t rules() const {
        auto messages = capture.messages();
        return static_cast<size_t>(std::count(messages.begin(), messages.end(), rule));
    }
};

TEST_F(PerformanceLoggerTest, FinalDumpAfterStopHasRatesAveragesAndCounts) {
    logger.start();
    logger.startMeasuring("A");
    advance(platform::milliseconds(40));
    logger.stopMeasuring("A");
    advance(platform::milliseconds(60));
    logger.stopMeasuring("A");  // the running start is kept: this interval is 100 ms
    logger.stopMeasuring("B");  // never started: no line for B
    logger.markMeasurement("C");
    advance(platform::milliseconds(25));
    logger.markMeasurement("C");
    for (int i = 0; i < 3; ++i) logger.countMeasurement("Tracking Total");
    logger.log(1000);
    logger.log(1000);
    advance(platform::milliseconds(875));
    logger.stop();

    EXPECT_EQ(capture.messages(), (std::vector<std::string>{
                                      rule,
                                      "OCRService | Interval: 1.00 s",
                                      "OCRService | Msg/s: 2.00; KB/s: 2.00",
                                      "OCRService | Measurement (average): A, 70 ms",
                                      "OCRService | Measurement (average): C, 25 ms",
                                      "OCRService | Measurement (count): Tracking Total, count = 2",
                                      rule,
                                  }));
}

TEST_F(PerformanceLoggerTest, DumpsEveryTwoSecondsWhileRunningAndOnceAtStop) {
    logger.start();
    advance(platform::seconds(4.0));
    EXPECT_EQ(rules(), 4u);  // two dumps
    logger.stop();
    EXPECT_EQ(rules(), 6u);
    advance(platform::seconds(10.0));
    EXPECT_EQ(rules(), 6u);
}

TEST_F(PerformanceLoggerTest, ASecondStartReplacesTheRunningTimer) {
    logger.start();
    logger.start();
    advance(platform::seconds(2.0));
    EXPECT_EQ(rules(), 2u);  // one dump, not two
    logger.stop();
}

TEST_F(PerformanceLoggerTest, StopWithoutStartWritesNothingAndADisabledLoggerNeverRuns) {
    logger.stop();
    PerformanceLogger disabled("OCRService", false);
    disabled.start();
    disabled.log(500);
    advance(platform::seconds(4.0));
    disabled.stop();
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(PerformanceLoggerTest, OtherComponentsWriteNothingAtTheShippedLevels) {
    PerformanceLogger segmentation("SegmentationService", true);
    segmentation.start();
    advance(platform::seconds(2.0));
    segmentation.stop();
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(PerformanceLoggerTest, DestroyedOnAnotherThreadWhileItsTimerDumps) {
    // The owner goes away on another thread while the timer's dump writes its first line. The
    // line's writer waits (bounded) for the destruction to have finished: the dump must not go
    // on inside a destroyed logger, so the destruction waits for the dump instead.
    auto* doomed = new PerformanceLogger("OCRService", true);
    std::mutex mutex;
    std::condition_variable changed;
    bool dumping = false;
    bool destroyed = false;
    AppLog::setSink([&](const std::string&) {
        std::unique_lock lock(mutex);
        if (dumping) return;
        dumping = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(1), [&] { return destroyed; });
    });
    std::thread owner([&] {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return dumping; });
        }
        delete doomed;
        std::lock_guard lock(mutex);
        destroyed = true;
        changed.notify_all();
    });
    doomed->start();
    advance(platform::seconds(PerformanceLogger::DUMP_INTERVAL_IN_SECONDS));
    owner.join();
    AppLog::setSink(nullptr);
    EXPECT_TRUE(destroyed);
    // The timer is gone with its logger.
    advance(platform::seconds(3 * PerformanceLogger::DUMP_INTERVAL_IN_SECONDS));
}

}  // namespace
}  // namespace kavri
