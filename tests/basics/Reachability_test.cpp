/*
 * Checks KavriReachability against a fake flags provider that each test installs. Status,
 * connection and Wi-Fi answers follow whatever flags the fake reports for the host. start()
 * registers one callout and posts reachabilityFlagsChanged only when the flags differ from those
 * last seen. Refused names, callouts or queues surface as KavriNetwork::Error. The fixture counts
 * posts through the default notification center and drains queued work on the manual clock with
 * runUntilIdle.
 */
#include <gtest/gtest.h>

#include "ManualClockFixture.hpp"
#include "basics/KavriReachability.hpp"

namespace kavri {
namespace {

using platform::FakeReachabilityFlagsProvider;
namespace Flag = platform::ReachabilityFlag;

class ReachabilityTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // The fake must be current before any monitor is built, since the constructor already
        // consults the provider: a refused name throws from the constructor.
        platform::ReachabilityFlagsProvider::setCurrent(fake);
        platform::NotificationCenter::defaultCenter().addObserver(
            this, [this](const platform::Notification&) { ++posts; }, Notifications::reachabilityFlagsChanged);
    }
    void TearDown() override {
        // The observer and the fake go away before the clock fixture tears down, so no later post
        // reaches this test's counter.
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        platform::ReachabilityFlagsProvider::setCurrent(nullptr);
        ManualClockTest::TearDown();
    }

    std::shared_ptr<FakeReachabilityFlagsProvider> fake = std::make_shared<FakeReachabilityFlagsProvider>();
    std::atomic<int> posts{0};
};

TEST_F(ReachabilityTest, StatusFollowsTheFlags) {
    struct Case {
        const char* name;
        std::optional<platform::ReachabilityFlags> flags;
        bool connected;
        bool wifi;
        KavriNetwork::Status status;
    };
    // Reachable flags that are also transient and need a connection count as not connected, yet
    // still answer true for Wi-Fi because isWWAN is unset; absent flags (nullopt) answer false
    // everywhere.
    const Case cases[] = {
        {"wifi", Flag::reachable, true, true, KavriNetwork::Status::wifi},
        {"mobile data", Flag::reachable | Flag::isWWAN, true, false, KavriNetwork::Status::wwan},
        {"transient and required", Flag::reachable | Flag::transientConnection | Flag::connectionRequired, false, true,
         KavriNetwork::Status::unreachable},
        {"not reachable", Flag::isWWAN, false, false, KavriNetwork::Status::unreachable},
        {"unreadable", std::nullopt, false, false, KavriNetwork::Status::unreachable},
    };
    auto monitor = std::make_shared<KavriReachability>("host.test");
    for (const auto& c : cases) {
        fake->setFlags("host.test", c.flags);
        EXPECT_EQ(monitor->isConnectedToNetwork(), c.connected) << c.name;
        EXPECT_EQ(monitor->isReachableViaWiFi(), c.wifi) << c.name;
        EXPECT_EQ(monitor->status(), c.status) << c.name;
    }
    fake->setFlags("host.test", Flag::reachable | Flag::isWWAN);
    // With WWAN use switched off, flags that are reachable only over mobile data no longer count
    // as connected.
    monitor->isReachableOnWWAN = false;
    EXPECT_FALSE(monitor->isConnectedToNetwork());
}

TEST_F(ReachabilityTest, ARefusedNameThrows) {
    fake->refuseName("bad");
    try {
        KavriReachability monitor("bad");
        FAIL();
    } catch (const KavriNetwork::Error& error) {
        EXPECT_EQ(error.kind(), KavriNetwork::Error::Kind::failedToCreateWith);
        EXPECT_EQ(error.hostname(), "bad");
    }
}

TEST_F(ReachabilityTest, StartChecksOnceAndPostsOnlyChanges) {
    fake->setFlags("host.test", Flag::reachable);
    auto monitor = std::make_shared<KavriReachability>("host.test");
    monitor->start();
    monitor->start();  // a second start does nothing
    EXPECT_TRUE(monitor->isRunning());
    runUntilIdle();
    // The first check reads reachable flags, which differ from the monitor's starting state, so
    // exactly one post follows.
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(monitor->reachabilityFlags(), Flag::reachable);
    fake->fireChange("host.test");  // same flags: nothing posted
    runUntilIdle();
    EXPECT_EQ(posts, 1);
    fake->setFlags("host.test", 0);
    fake->fireChange("host.test");
    runUntilIdle();
    EXPECT_EQ(posts, 2);
}

TEST_F(ReachabilityTest, FirstCheckOfZeroFlagsPostsNothing) {
    auto monitor = std::make_shared<KavriReachability>("host.test");
    monitor->start();
    runUntilIdle();
    // Zero flags match the monitor's starting state, so the first check finds no change to post.
    EXPECT_EQ(posts, 0);
}

TEST_F(ReachabilityTest, RefusedCalloutOrQueueStopsTheMonitorForGood) {
    fake->setFlags("host.test", Flag::reachable);
    fake->setRefuseCallout(true);
    auto monitor = std::make_shared<KavriReachability>("host.test");
    EXPECT_THROW(monitor->start(), KavriNetwork::Error);
    EXPECT_FALSE(monitor->isRunning());
    EXPECT_FALSE(monitor->isConnectedToNetwork());
    fake->setRefuseCallout(false);
    monitor->start();
    // After a failed start the monitor stays stopped, even once the provider accepts callouts
    // again.
    EXPECT_FALSE(monitor->isRunning());

    fake->setRefuseQueue(true);
    auto second = std::make_shared<KavriReachability>("host.test");
    try {
        second->start();
        FAIL();
    } catch (const KavriNetwork::Error& error) {
        EXPECT_EQ(error.kind(), KavriNetwork::Error::Kind::failedToSetDispatchQueue);
    }
    // The failed queue request leaves no callout registered with the provider.
    EXPECT_EQ(fake->activeCallouts(), 0u);
}

TEST_F(ReachabilityTest, ADestroyedMonitorRemovesItsCallout) {
    auto monitor = std::make_shared<KavriReachability>("host.test");
    monitor->start();
    EXPECT_EQ(fake->activeCallouts(), 1u);
    runUntilIdle();
    monitor.reset();
    EXPECT_EQ(fake->activeCallouts(), 0u);
    // A change fired after destruction must not reach the released monitor.
    fake->fireChange("host.test");
    runUntilIdle();
}

}  // namespace
}  // namespace kavri
