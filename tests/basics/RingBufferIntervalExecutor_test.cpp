/*
 * Exercises KavriRingBuffer's slot layout, clearing and concurrent use, and IntervalExecutor's
 * timing on the manual clock. The buffer tests store shared_ptr<string> elements and read them
 * back through get, getLast and size. The executor tests advance or reset the wall clock between
 * calls to executeWithInterval, then check whether the work ran and which timestamp was stored.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "ManualClockFixture.hpp"
#include "basics/IntervalExecutor.hpp"
#include "basics/KavriRingBuffer.hpp"

namespace kavri {
namespace {

using Buffer = KavriRingBuffer<std::string>;
std::shared_ptr<std::string> item(const char* text) {
    return std::make_shared<std::string>(text);
}
std::string text(const std::shared_ptr<std::string>& element) {
    return element ? *element : "<none>";
}

TEST(KavriRingBufferTest, SlotsAfterPuts) {
    struct Case {
        int capacity;
        std::vector<const char*> puts;
        int size;
        std::vector<std::string> slots;  // get(0)...get(capacity)
        std::string last;
    };
    // Puts wrap around: with capacity 3, a fourth put D overwrites slot 0, giving D, B, C, while
    // size stays at 3; get(capacity) and get(-1) are out of range and yield no element.
    const Case cases[] = {
        {3, {}, 0, {"<none>", "<none>", "<none>", "<none>"}, "<none>"},
        {3, {"A"}, 1, {"A", "<none>", "<none>", "<none>"}, "A"},
        {3, {"A", "B", "C"}, 3, {"A", "B", "C", "<none>"}, "C"},
        {3, {"A", "B", "C", "D"}, 3, {"D", "B", "C", "<none>"}, "D"},
        {1, {"A", "B"}, 1, {"B", "<none>"}, "B"},
    };
    for (const auto& c : cases) {
        Buffer buffer(c.capacity);
        for (const char* value : c.puts) buffer.put(item(value));
        EXPECT_EQ(buffer.size(), c.size) << "capacity " << c.capacity << ", " << c.puts.size() << " puts";
        for (int slot = 0; slot <= c.capacity; ++slot) {
            EXPECT_EQ(text(buffer.get(slot)), c.slots[static_cast<size_t>(slot)]) << "slot " << slot;
        }
        EXPECT_EQ(text(buffer.get(-1)), "<none>");
        EXPECT_EQ(text(buffer.getLast()), c.last);
    }
}

TEST(KavriRingBufferTest, ClearForgetsEverythingIncludingTheLastElement) {
    Buffer buffer(3);
    for (const char* value : {"A", "B", "C", "D"}) buffer.put(item(value));
    // A weak reference to the newest element shows whether clear() drops ownership rather than
    // only resetting counters.
    std::weak_ptr<std::string> newest = buffer.getLast();
    buffer.clear();
    EXPECT_TRUE(newest.expired()) << "a cleared slot still owns its element";
    EXPECT_EQ(buffer.size(), 0);
    EXPECT_EQ(buffer.get(0), nullptr);
    // A stale element here would let a frame of an earlier session be sent.
    EXPECT_EQ(buffer.getLast(), nullptr);
    buffer.put(item("E"));
    EXPECT_EQ(text(buffer.getLast()), "E");
    EXPECT_EQ(text(buffer.get(0)), "E");
    EXPECT_EQ(buffer.size(), 1);
}

TEST(KavriRingBufferTest, ProducerAndConsumersShareOneBuffer) {
    Buffer buffer(10);
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < 20000; ++i) buffer.put(std::make_shared<std::string>(std::to_string(i)));
        done = true;
    });
    int observedMax = 0;
    // While the producer writes, every size read must stay within capacity and every slot below it
    // must already hold an element.
    while (!done) {
        int size = buffer.size();
        observedMax = std::max(observedMax, size);
        ASSERT_LE(size, 10);
        for (int slot = 0; slot < size; ++slot) ASSERT_NE(buffer.get(slot), nullptr);
    }
    producer.join();
    EXPECT_EQ(buffer.size(), 10);
    EXPECT_EQ(text(buffer.getLast()), "19999");
}

class IntervalExecutorTest : public test::ManualClockTest {};

// The check is strictly greater than: 30 plus 20 ms is exactly 50 and is skipped, and one more
// millisecond lets the work run.
TEST_F(IntervalExecutorTest, RunsOnlyWhenStrictlyMoreThanTheIntervalHasPassed) {
    IntervalExecutor executor(50);
    int runs = 0;
    auto run = [&] { executor.executeWithInterval([&] { ++runs; }); };
    run();
    EXPECT_EQ(runs, 1);  // the first call always runs
    advance(platform::milliseconds(30));
    run();
    EXPECT_EQ(runs, 1);
    advance(platform::milliseconds(20));  // exactly 50 ms after
    run();
    EXPECT_EQ(runs, 1);
    advance(platform::milliseconds(1));  // 51 ms after
    run();
    EXPECT_EQ(runs, 2);
}

TEST_F(IntervalExecutorTest, StoresTheTimeTheWorkFinishedAndTreatsAClockSetBackAsDue) {
    IntervalExecutor executor(50);
    // The work moves the clock 40 ms forward, so a matching timestamp shows the time after the
    // work is stored, not the time before it.
    executor.executeWithInterval([&] { clock->setWallMillis(clock->wallMillis() + 40); });
    EXPECT_EQ(executor.lastTimestamp(), clock->wallMillis());

    // Setting the clock 60,000 ms before the last run gives a negative elapsed time, which the
    // executor treats as due.
    clock->setWallMillis(executor.lastTimestamp() - 60'000);
    int runs = 0;
    executor.executeWithInterval([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(executor.lastTimestamp(), clock->wallMillis());
}

}  // namespace
}  // namespace kavri
