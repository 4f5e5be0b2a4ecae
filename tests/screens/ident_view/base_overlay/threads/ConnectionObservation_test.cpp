#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

#include "ManualClockFixture.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "services/KavriServiceBroker.hpp"

namespace kavri {
namespace {

/// A notification centre that hands out the handlers registered with it, so that a test can run
/// one the way a delivery does that had passed the centre's check before the observer was
/// removed.
class HandingOutCenter final : public NotificationCenterProtocol {
public:
    void post(const platform::NotificationName&, const std::shared_ptr<platform::Object>&) override {}
    void addObserver(const void*, Selector selector, const platform::NotificationName& name,
                     const std::shared_ptr<platform::Object>&) override {
        std::lock_guard lock(mutex_);
        if (name == Notifications::websocketConnectionChanged) connectionHandlers_.push_back(std::move(selector));
    }
    void removeObserver(const void*) override {}

    Selector connectionHandler() const {
        std::lock_guard lock(mutex_);
        return connectionHandlers_.empty() ? nullptr : connectionHandlers_.front();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Selector> connectionHandlers_;
};

class CountingOverlay : public KavriOverlayView {
public:
    CountingOverlay(NotificationCenterProtocol& center, std::shared_ptr<std::atomic<int>> calls)
        : KavriOverlayView(center), calls(std::move(calls)) {}
    void onNetworkStatusChanged(bool) override { ++*calls; }
    std::shared_ptr<std::atomic<int>> calls;
};

class ConnectionObservationTest : public test::ManualClockTest {
protected:
    /// Delivers "connection lost" on a thread of its own. The delivery is under way (past the
    /// centre's check) when `whileWaiting` runs on the main thread; it then resumes.
    void deliverOnAnotherThread(const std::function<void()>& whileWaiting) {
        auto handler = center.connectionHandler();
        ASSERT_TRUE(handler);
        std::latch underWay(1);
        std::latch resume(1);
        std::thread delivery([&] {
            underWay.count_down();
            resume.wait();
            handler(platform::Notification{Notifications::websocketConnectionChanged, nullptr, {{"status", false}}});
        });
        underWay.wait();
        whileWaiting();
        resume.count_down();
        delivery.join();
        runUntilIdle();
    }

    HandingOutCenter center;
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
};

TEST_F(ConnectionObservationTest, AHandlerResumedAfterTheOverlayWasDestroyedNeverTouchesIt) {
    auto overlay = std::make_shared<CountingOverlay>(center, calls);
    overlay->view = std::make_shared<platform::View>(platform::Rect{0, 0, 10, 10});
    // Alive, the overlay hears the change on the main queue.
    deliverOnAnotherThread([] {});
    EXPECT_EQ(*calls, 1);

    deliverOnAnotherThread([&] { overlay.reset(); });
    EXPECT_EQ(*calls, 1) << "nothing reached the destroyed overlay";
}

}  // namespace
}  // namespace kavri
