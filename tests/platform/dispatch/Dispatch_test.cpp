/*
 * Exercises the dispatch layer against a manual clock: the fixture's advance moves time and runs
 * whatever falls due, while runUntilIdle runs ready work without moving time. Tests cover delayed
 * and immediate work on the main and background queues, sync, the main-thread check, timers, the
 * display link, and the wall and boot-time clocks. The last tests use the real SystemClock, a
 * semaphore and the real main run loop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "ManualClockFixture.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/DispatchSemaphore.hpp"
#include "platform/dispatch/DisplayLink.hpp"
#include "platform/dispatch/MainRunLoop.hpp"
#include "platform/dispatch/MainThread.hpp"
#include "platform/dispatch/Timer.hpp"

namespace kavri::platform {
namespace {

using test::ManualClockTest;

class DispatchTest : public ManualClockTest {
protected:
    std::mutex mutex;
    std::vector<std::string> events;
    // Guarded by the mutex so it can be called from any thread.
    void record(const std::string& event) {
        std::lock_guard lock(mutex);
        events.push_back(event);
    }
};

TEST_F(DispatchTest, AsyncAfterFiresInDueOrderOnlyWhenTimeAdvances) {
    auto& main = DispatchQueue::main();
    // Items with equal deadlines run in posting order, so 0.5a comes before 0.5b.
    main.asyncAfter(seconds(2.0), [&] { record("2.0"); });
    main.asyncAfter(seconds(0.5), [&] { record("0.5a"); });
    main.asyncAfter(seconds(1.0), [&] { record("1.0"); });
    main.asyncAfter(seconds(0.5), [&] { record("0.5b"); });

    runUntilIdle();
    EXPECT_TRUE(events.empty());

    advance(seconds(0.5));
    EXPECT_EQ(events, (std::vector<std::string>{"0.5a", "0.5b"}));
    // After 1.99 s in all, the 1.0 item has run but the 2.0 item is still 0.01 s away.
    advance(seconds(1.49));
    EXPECT_EQ(events.size(), 3u);
    advance(seconds(0.01));
    EXPECT_EQ(events, (std::vector<std::string>{"0.5a", "0.5b", "1.0", "2.0"}));
}

TEST_F(DispatchTest, ClockReadsEachDeadlineWhileItsWorkRuns) {
    auto start = clock->now();
    std::vector<Duration> seen;
    DispatchQueue::main().asyncAfter(seconds(1.0), [&] {
        // Reading the clock inside the item gives its own deadline, 1 s, not the 5 s the advance
        // ends at, so advance steps the clock from deadline to deadline.
        seen.push_back(clock->now() - start);
        // Work scheduled from inside a delayed item is measured from that item's time.
        DispatchQueue::main().asyncAfter(seconds(1.0), [&] { seen.push_back(clock->now() - start); });
    });
    advance(seconds(5.0));
    EXPECT_EQ(seen, (std::vector<Duration>{seconds(1.0), seconds(2.0)}));
    EXPECT_EQ(clock->now() - start, seconds(5.0));
}

TEST_F(DispatchTest, DelayedWorkOnABackgroundQueueRunsThereAndIsAwaited) {
    DispatchQueue queue("test.background");
    std::atomic<bool> ranOnQueue{false};
    queue.asyncAfter(seconds(3.0), [&] { ranOnQueue = queue.isCurrent(); });
    // advance returns only once the background item has run, so the flag can be read without
    // waiting.
    advance(seconds(3.0));
    EXPECT_TRUE(ranOnQueue);
}

TEST_F(DispatchTest, SerialQueueKeepsOrderAcrossPostingThreads) {
    DispatchQueue queue("test.serial");
    std::vector<int> order;
    std::atomic<int> concurrent{0};
    std::atomic<int> maxConcurrent{0};
    std::vector<std::thread> posters;
    for (int thread = 0; thread < 4; ++thread) {
        posters.emplace_back([&, thread] {
            for (int i = 0; i < 100; ++i) {
                // Each item is encoded as thread * 1000 + i; with i below 100, the value later
                // splits back into poster and index.
                queue.async([&, thread, i] {
                    int now = ++concurrent;
                    // maxConcurrent stays 1 only if no two items ever overlap.
                    maxConcurrent = std::max(maxConcurrent.load(), now);
                    order.push_back(thread * 1000 + i);  // unguarded: the queue serialises
                    --concurrent;
                });
            }
        });
    }
    for (auto& poster : posters) poster.join();
    // The posters are joined first, so all 400 items are queued before the loop drains them.
    runUntilIdle();
    ASSERT_EQ(order.size(), 400u);
    EXPECT_EQ(maxConcurrent.load(), 1);
    // Each posting thread's items keep their relative order.
    std::vector<int> lastSeen(4, -1);
    for (int value : order) {
        int thread = value / 1000, i = value % 1000;
        EXPECT_GT(i, lastSeen[static_cast<size_t>(thread)]);
        lastSeen[static_cast<size_t>(thread)] = i;
    }
}

TEST_F(DispatchTest, MainQueueWorkPostedFromBackgroundRunsOnTheMainLoop) {
    DispatchQueue queue("test.poster");
    std::atomic<bool> onMain{false};
    std::thread::id mainRunner;
    queue.async([&] {
        DispatchQueue::main().async([&] {
            // The inner item must find both the main queue current and the main thread.
            onMain = DispatchQueue::main().isCurrent() && isMainThread();
            mainRunner = std::this_thread::get_id();
        });
    });
    runUntilIdle();
    EXPECT_TRUE(onMain);
    EXPECT_EQ(mainRunner, std::this_thread::get_id());
}

TEST_F(DispatchTest, MainThreadCheckPassesOnTheLoopThreadAndStopsEveryOtherThread) {
#ifdef NDEBUG
    GTEST_SKIP() << "release builds compile the check out";
#else
    // The threadsafe style re-runs the test binary for each death test, so the child does not
    // inherit the parent's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    runUntilIdle();  // the test thread drives the loop
    KAVRI_ASSERT_MAIN_THREAD();
    // Both a plain thread and a background queue's thread must abort with the check's message.
    EXPECT_DEATH(std::thread([] { KAVRI_ASSERT_MAIN_THREAD(); }).join(), "called off the main thread");
    DispatchQueue queue("test.offMain");
    EXPECT_DEATH(queue.sync([] { KAVRI_ASSERT_MAIN_THREAD(); }), "called off the main thread");
#endif
}

TEST_F(DispatchTest, SyncWaitsForTheQueueAndRunsInlineOnItsOwnQueue) {
    DispatchQueue queue("test.sync");
    int value = 0;
    queue.sync([&] {
        value = 1;
        queue.sync([&] { value = 2; });  // nested on the same queue: inline, no deadlock
    });
    EXPECT_EQ(value, 2);
    DispatchQueue::main().sync([&] { value = 3; });  // from the main thread: inline
    EXPECT_EQ(value, 3);
}

TEST_F(DispatchTest, RepeatingTimerFiresEveryIntervalUntilInvalidated) {
    std::vector<Duration> fires;
    auto start = clock->now();
    auto timer = Timer::scheduledTimer(seconds(5.0), true, [&](Timer&) { fires.push_back(clock->now() - start); });
    // With a 5 s interval nothing fires by 4.99 s; advancing on to 15 s fires at 5, 10 and 15,
    // each read at its own deadline.
    advance(seconds(4.99));
    EXPECT_TRUE(fires.empty());
    advance(seconds(10.01));
    EXPECT_EQ(fires, (std::vector<Duration>{seconds(5.0), seconds(10.0), seconds(15.0)}));
    timer->invalidate();
    // After invalidate the timer fires no more and reports itself invalid.
    advance(seconds(20.0));
    EXPECT_EQ(fires.size(), 3u);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(DispatchTest, OneShotTimerFiresOnceAndATimerCanStopItselfFromItsBlock) {
    int oneShot = 0;
    auto once = Timer::scheduledTimer(seconds(1.0), false, [&](Timer&) { ++oneShot; });
    int selfStopping = 0;
    Timer::scheduledTimer(seconds(1.0), true, [&](Timer& timer) {
        // The repeating timer fires at 1 s and 2 s and invalidates itself on the second call.
        if (++selfStopping == 2) timer.invalidate();
    });
    advance(seconds(10.0));
    EXPECT_EQ(oneShot, 1);
    EXPECT_FALSE(once->isValid());
    EXPECT_EQ(selfStopping, 2);
    // A scheduledCount of 0 shows that neither timer left anything pending on the clock.
    EXPECT_EQ(clock->scheduledCount(), 0u);
}

TEST_F(DispatchTest, InvalidatingATimerBeforeItFiresCancelsIt) {
    int fired = 0;
    auto timer = Timer::scheduledTimer(seconds(1.0), false, [&](Timer&) { ++fired; });
    timer->invalidate();
    advance(seconds(2.0));
    EXPECT_EQ(fired, 0);
}

TEST_F(DispatchTest, WeakTargetTimerCallsItsTargetWhileItLivesAndStopsOnceItIsGone) {
    struct Ticker {
        int ticks = 0;
        void tick(Timer&) { ++ticks; }
    };
    auto ticker = std::make_shared<Ticker>();
    auto timer = Timer::scheduledTimer(seconds(0.1), true, std::weak_ptr<Ticker>(ticker), &Ticker::tick);
    // At 0.1 s intervals, 0.3 s gives three ticks.
    advance(seconds(0.3));
    EXPECT_EQ(ticker->ticks, 3);
    EXPECT_EQ(ticker.use_count(), 1);  // the timer does not own its target

    ticker.reset();
    // The next fire finds the target gone, invalidates the timer and leaves nothing scheduled.
    advance(seconds(0.1));
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(clock->scheduledCount(), 0u);
}

TEST_F(DispatchTest, DisplayLinkCallsOncePerFrameWhileRunningAndNotPaused) {
    int frames = 0;
    DisplayLink link([&](double) { ++frames; });
    link.start();
    advance(seconds(1.0));
    // The link runs at about 60 frames per second of clock time, with one frame either way
    // allowed.
    EXPECT_NEAR(frames, 60, 1);
    link.setPaused(true);
    int pausedAt = frames;
    advance(seconds(0.5));
    EXPECT_EQ(frames, pausedAt);
    link.invalidate();
    // Unpausing an invalidated link does not bring it back.
    link.setPaused(false);
    advance(seconds(0.5));
    EXPECT_EQ(frames, pausedAt);
}

TEST_F(DispatchTest, WallClockMovesWithTimeAndCanBeSetBack) {
    uint64_t wall = wallClockMillis();
    advance(milliseconds(250));
    EXPECT_EQ(wallClockMillis(), wall + 250);
    // The wall clock can be set back 10 s and then reads exactly that.
    clock->setWallMillis(wall - 10'000);
    EXPECT_EQ(wallClockMillis(), wall - 10'000);
}

TEST_F(DispatchTest, BootTimeMovesWithTimeAndAloneThroughASleep) {
    bool fired = false;
    DispatchQueue::main().asyncAfter(seconds(10), [&] { fired = true; });
    const Duration boot = currentClock().sinceBoot();
    const TimePoint now = currentClock().now();
    const uint64_t wall = wallClockMillis();
    advance(milliseconds(250));
    EXPECT_EQ(currentClock().sinceBoot(), boot + milliseconds(250));

    // sleepSystem adds an hour to boot time alone: the monotonic and wall readings stand still,
    // and the item due at 10 s does not run.
    clock->sleepSystem(std::chrono::hours(1));
    runUntilIdle();
    EXPECT_EQ(currentClock().sinceBoot(), boot + milliseconds(250) + std::chrono::hours(1));
    EXPECT_EQ(currentClock().now(), now + milliseconds(250)) << "the monotonic reading stands still";
    EXPECT_EQ(wallClockMillis(), wall + 250);
    EXPECT_FALSE(fired) << "a sleep fires nothing";
}

TEST(DispatchSemaphoreTest, SignalFromAnotherThreadReleasesAWaiterAndTimeoutsReportFalse) {
    DispatchSemaphore semaphore(0);
    // With a count of 0, waitFor times out after 10 ms and returns false.
    EXPECT_FALSE(semaphore.waitFor(std::chrono::milliseconds(10)));
    std::thread signaller([&] { semaphore.signal(); });
    // The other thread's signal releases the wait well before the 10 s limit.
    EXPECT_TRUE(semaphore.waitFor(std::chrono::seconds(10)));
    signaller.join();
}

TEST(SystemClockTest, BootTimeNeverTrailsTheMonotonicClock) {
    // The boot-time clock is the monotonic one plus every sleep since the start.
    SystemClock clock;
    const TimePoint monotonic = clock.now();
    const Duration boot = clock.sinceBoot();
    EXPECT_GE(boot, monotonic.time_since_epoch());
    EXPECT_GE(clock.sinceBoot(), boot);
}

TEST(SystemClockTest, AsyncAfterOnTheRealClockRunsAfterTheDelay) {
    std::atomic<bool> ran{false};
    auto start = std::chrono::steady_clock::now();
    DispatchQueue::main().asyncAfter(milliseconds(20), [&] { ran = true; });
    // The real main run loop is advanced in 5 ms steps until the item runs or 10 s pass; the item
    // must not run before 20 ms of real time.
    while (!ran && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        MainRunLoop::shared().advance(milliseconds(5));
    }
    EXPECT_TRUE(ran);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace kavri::platform
