/*
 * Tests KavriDataCenter's listener delivery and frame storage: each test pushes images or planes,
 * then drains queued deliveries with runUntilIdle before checking what a recording Listener got.
 * Deliveries run off the main queue, so Listener guards its log with a mutex. Tests that need a
 * delivery held open block inside the onNotify hook on a mutex the test thread owns, and unlock it
 * once they have changed the store mid-delivery.
 */
#include "services/system/KavriDataCenter.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>

#include "ManualClockFixture.hpp"
#include "platform/dispatch/DispatchQueue.hpp"

namespace kavri {
namespace {

using ContentType = KavriDataCenter::ContentType;

// Records each delivery, checking it arrives off the main queue, then runs onNotify outside its
// own mutex, so a hook may block or call back into the store while the test thread still reads
// count().
struct Listener : KavriDataCenterListener {
    std::mutex mutex;
    std::vector<std::pair<ContentType, std::shared_ptr<platform::Object>>> received;
    std::function<void()> onNotify;
    void notify(ContentType type, const std::shared_ptr<platform::Object>& content) override {
        EXPECT_EQ(platform::DispatchQueue::main().isCurrent(), false);
        {
            std::lock_guard lock(mutex);
            received.emplace_back(type, content);
        }
        if (onNotify) onNotify();
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return received.size();
    }
};

// A KavriImage with no pixel buffer or bitmap; only its identifier matters to these tests.
std::shared_ptr<KavriImage> image(uint64_t identifier) {
    return std::make_shared<KavriImage>(nullptr, KavriImage::ImageFormat::full, identifier, false, nullptr);
}

class KavriDataCenterTest : public test::ManualClockTest {
protected:
    std::shared_ptr<KavriDataCenter> store = std::make_shared<KavriDataCenter>();
};

TEST_F(KavriDataCenterTest, DeliversEachTypeToItsListenersOnceInPushOrder) {
    auto listener = std::make_shared<Listener>();
    // Registering the same listener twice for one type still yields one delivery per item: the
    // count below is 2, not 3.
    store->addListener(ContentType::Image, listener);
    store->addListener(ContentType::Image, listener);
    store->addListener(ContentType::Plane, listener);
    auto first = image(1), plane = image(1);
    store->pushNewImage(first);
    store->pushNewPlane(plane);
    // A zoom image goes through pushNewImage but reaches no Image listener; it is only kept for
    // getLastZoomImage.
    store->pushNewImage(
        std::make_shared<KavriZoomImage>(std::string("scan"), std::vector<platform::BitmapPtr>{}, std::nullopt));
    runUntilIdle();
    ASSERT_EQ(listener->count(), 2u);
    EXPECT_EQ(listener->received[0].first, ContentType::Image);
    EXPECT_EQ(listener->received[0].second, first);
    EXPECT_EQ(listener->received[1].first, ContentType::Plane);
    EXPECT_EQ(listener->received[1].second, plane);
    EXPECT_TRUE(store->getLastZoomImage());
}

TEST_F(KavriDataCenterTest, ListenerListIsReadAtDeliveryTime) {
    auto early = std::make_shared<Listener>(), late = std::make_shared<Listener>();
    // Hold the first delivery inside `early`, so that `late` registers after the second push but
    // before the second delivery.
    std::mutex gate;
    gate.lock();
    std::promise<void> entered;
    bool firstCall = true;
    // Runs on the delivery thread: the first call signals the test, then blocks on gate until the
    // test unlocks it; later calls return at once.
    early->onNotify = [&] {
        if (!firstCall) return;
        firstCall = false;
        entered.set_value();
        std::lock_guard wait(gate);
    };
    store->addListener(ContentType::Image, early);
    store->pushNewImage(image(1));
    store->pushNewImage(image(2));
    entered.get_future().wait();
    store->addListener(ContentType::Image, late);
    gate.unlock();
    runUntilIdle();
    EXPECT_EQ(early->count(), 2u);
    // late, added while item 1 was being delivered, sees only item 2, whose identifier is 2.
    ASSERT_EQ(late->count(), 1u);
    EXPECT_EQ(std::static_pointer_cast<KavriImage>(late->received[0].second)->identifier(), 2u);
}

TEST_F(KavriDataCenterTest, ListenerRemovedByAnEarlierOneStillGetsThatItem) {
    auto second = std::make_shared<Listener>();
    auto first = std::make_shared<Listener>();
    // Removing second during item 1's delivery still lets item 1 reach it, but not item 2: counts
    // 2 and 1.
    first->onNotify = [&] { store->removeListener(second); };
    store->addListener(ContentType::Image, first);
    store->addListener(ContentType::Image, second);
    store->pushNewImage(image(1));
    store->pushNewImage(image(2));
    runUntilIdle();
    EXPECT_EQ(first->count(), 2u);
    EXPECT_EQ(second->count(), 1u);
    store->removeListener(std::make_shared<Listener>());  // not registered: no change
}

TEST_F(KavriDataCenterTest, RingBuffersAndCaches) {
    // With nothing pushed, keeping the last image caches nothing and returns null.
    EXPECT_FALSE(store->keepLastImageInCache());
    EXPECT_EQ(store->imageCacheCount(), 0u);
    for (uint64_t id = 1; id <= 11; ++id) store->pushNewImage(image(id));
    EXPECT_EQ(store->getLastImage()->identifier(), 11u);
    EXPECT_EQ(store->keepLastImageInCache()->identifier(), 11u);
    store->pushNewPlane(image(11));
    store->keepLastPlaneInCache();
    EXPECT_TRUE(store->getImageFromCache(11));
    EXPECT_TRUE(store->getPlaneFromCache(11));
    // Clearing around an identifier that was never cached still leaves one image, 11, which the
    // later clear around 12 removes.
    store->clearImageCacheExceptOne(5);
    EXPECT_EQ(store->imageCacheCount(), 1u);
    store->pushNewImage(image(12));
    store->keepLastImageInCache();
    store->clearImageCacheExceptOne(12);
    EXPECT_FALSE(store->getImageFromCache(11));
    EXPECT_TRUE(store->getImageFromCache(12));
    runUntilIdle();
}

TEST_F(KavriDataCenterTest, ShutdownForgetsListenersFramesAndFaceScans) {
    auto listener = std::make_shared<Listener>();
    store->addListener(ContentType::Image, listener);
    // A plane delivery held open keeps the image delivery queued until after the shutdown.
    auto gateListener = std::make_shared<Listener>();
    std::mutex gate;
    gate.lock();
    std::promise<void> entered;
    gateListener->onNotify = [&] {
        entered.set_value();
        std::lock_guard wait(gate);
    };
    store->addListener(ContentType::Plane, gateListener);
    // This plane delivery blocks in gateListener, so the image delivery pushed next stays queued
    // behind it until gate is unlocked after the shutdown.
    store->pushNewPlane(image(0));
    entered.get_future().wait();
    store->pushNewImage(image(1));
    // Only a weak reference is held here, so its expiry below shows that neither the store, its
    // cache nor its queued delivery still owns the frame.
    std::weak_ptr<KavriImage> frame = store->getLastImage();
    store->keepLastImageInCache();
    store->pushNewImage(std::make_shared<KavriZoomImage>(std::string("earlier user's scan"),
                                                         std::vector<platform::BitmapPtr>{}, std::nullopt));
    store->shutdown();
    gate.unlock();
    runUntilIdle();  // the delivery submitted before the shutdown finds no listener
    EXPECT_EQ(listener->count(), 0u);
    EXPECT_FALSE(store->getLastImage());
    EXPECT_FALSE(store->getLastZoomImage());
    EXPECT_EQ(store->imageCacheCount(), 0u);
    EXPECT_TRUE(frame.expired()) << "a frame outlives the session in the store";
    // After shutdown the store keeps taking frames, but the listener it forgot is not restored.
    store->pushNewImage(image(2));
    runUntilIdle();
    EXPECT_EQ(listener->count(), 0u);
    EXPECT_EQ(store->getLastImage()->identifier(), 2u);
}

}  // namespace
}  // namespace kavri
