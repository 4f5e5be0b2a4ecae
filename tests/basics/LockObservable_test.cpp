/*
 * Tests Lock, the Observable and Observer pair, and KavriNotificationCenter. RecordingObserver
 * appends "name:key" to a shared log, so the order of notifications can be compared as a list, and
 * Counter exposes notifyObservers through change. The Lock tests check that syncronize runs its
 * block once, on the calling thread, and lets go of the lock, and that it keeps four threads'
 * increments apart. The observer tests check that registration goes by object identity, that
 * notification follows registration order, and how removal and concurrent adds behave. The
 * notification centre test checks one shared instance sitting on the platform default centre.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "basics/KavriNotificationCenter.hpp"
#include "basics/Lock.hpp"
#include "basics/Observable.hpp"

namespace kavri {
namespace {

struct RecordingObserver : Observer<int> {
    explicit RecordingObserver(std::vector<std::string>* log, std::string name, int id = 0)
        : log(log), name(std::move(name)), id(id) {}
    void update(const int& key) override { log->push_back(name + ":" + std::to_string(key)); }
    // Equality compares only id, so two objects can be equal yet distinct; the identity test
    // relies on that.
    bool operator==(const RecordingObserver& other) const { return id == other.id; }
    std::vector<std::string>* log;
    std::string name;
    int id;
};

struct Counter : Observable<int> {
    // change is the only way to reach the protected notifyObservers from the tests.
    void change(int key) { notifyObservers(key); }
};

TEST(LockTest, SyncronizeRunsOnceOnTheCallingThreadAndFreesTheLock) {
    Lock lock;
    int runs = 0;
    std::thread::id runner;
    lock.syncronize([&] {
        ++runs;
        runner = std::this_thread::get_id();
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(runner, std::this_thread::get_id());
    lock.acquire();  // would block for ever if syncronize had kept it
    lock.relase();
}

TEST(LockTest, GuardsACounterAcrossThreads) {
    Lock lock;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // Four threads of 10000 increments must total exactly 40000; an unguarded race would
            // lose some.
            for (int i = 0; i < 10000; ++i) lock.syncronize([&] { ++counter; });
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter, 40000);
}

TEST(ObservableTest, KeepsEachObjectOnceByIdentityAndTellsInRegistrationOrder) {
    std::vector<std::string> log;
    Counter counter;
    auto a = std::make_shared<RecordingObserver>(&log, "a", 1);
    auto equalToA = std::make_shared<RecordingObserver>(&log, "equal", 1);
    auto b = std::make_shared<RecordingObserver>(&log, "b", 2);
    counter.addObserver(a);
    counter.addObserver(b);
    // Adding the same object again is ignored, so "a" is logged once.
    counter.addObserver(a);
    // The log order shows observers are told in the order they were first registered.
    counter.addObserver(equalToA);  // equal but not identical: kept
    counter.change(7);
    EXPECT_EQ(log, (std::vector<std::string>{"a:7", "b:7", "equal:7"}));
}

TEST(ObservableTest, RemovingKeepsTheOrderOfTheRestAndIgnoresStrangers) {
    std::vector<std::string> log;
    Counter counter;
    auto a = std::make_shared<RecordingObserver>(&log, "a");
    auto b = std::make_shared<RecordingObserver>(&log, "b");
    auto c = std::make_shared<RecordingObserver>(&log, "c");
    auto stranger = std::make_shared<RecordingObserver>(&log, "x");
    for (const auto& observer : {a, b, c}) counter.addObserver(observer);
    // Removing an observer that was never added changes nothing.
    counter.removeObserver(stranger);
    counter.removeObserver(b);
    counter.change(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "c:1"}));
    log.clear();
    counter.notify(2);  // the base class's notify does nothing
    EXPECT_TRUE(log.empty());
}

TEST(ObservableTest, ConcurrentAddsRegisterEachObserverOnce) {
    std::vector<std::string> log;
    Counter counter;
    std::vector<std::shared_ptr<RecordingObserver>> observers;
    // The 64 observers are distinct objects with the same name; four threads add all of them, and
    // duplicates across threads must collapse to 64.
    for (int i = 0; i < 64; ++i) observers.push_back(std::make_shared<RecordingObserver>(&log, "o"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (const auto& observer : observers) counter.addObserver(observer);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter.observers().size(), 64u);
}

TEST(KavriNotificationCenterTest, IsOneSharedCentreOverTheDefaultCentre) {
    auto& center = KavriNotificationCenter::shared();
    EXPECT_EQ(&center, &KavriNotificationCenter::shared());
    EXPECT_EQ(&center.notificationCenter(), &platform::NotificationCenter::defaultCenter());
    int observer = 0;
    int calls = 0;
    // The observer is keyed by the address of a local int, which is also what removeObserver is
    // given.
    center.addObserver(
        &observer, [&](const platform::Notification&) { ++calls; }, Notifications::processMessageFinished, nullptr);
    // A post by the raw name on the default centre reaches the observer, so the enum value and the
    // string name meet in one centre.
    platform::NotificationCenter::defaultCenter().post("processMessageFinished");
    center.post(Notifications::processMessageFinished, nullptr);
    center.removeObserver(&observer);
    center.post(Notifications::processMessageFinished, nullptr);
    // Two calls before removal; the post after removeObserver is not counted.
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace kavri
