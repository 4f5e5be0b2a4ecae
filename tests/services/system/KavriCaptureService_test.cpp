/*
 * Tests the capture service against a synthetic rear camera on a manual clock. Each test starts
 * the service on a preview surface and lets queued setup run with runUntilIdle. It then advances
 * the clock by frame intervals, so the device produces frames that reach the data store. A
 * Recorder registered for images and planes logs the order and identifiers of what the store
 * publishes. The fixture installs the fake device before each test and restores the default device
 * list after stopping the service; a final test checks that the motion service keeps each listener
 * once.
 */
#include "services/system/KavriCaptureService.hpp"

#include <gtest/gtest.h>

#include <mutex>

#include "ManualClockFixture.hpp"
#include "basics/KavriCaptureController.hpp"
#include "basics/KavriCaptureHightResolutionController.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "services/system/KavriMotionService.hpp"

namespace kavri {
namespace {

using platform::CaptureDevice;

// Logs each store notification as a pair of content type and image identifier. Both images and
// planes are cast to KavriImage, and the mutex guards items while notify appends.
struct Recorder : KavriDataCenterListener {
    std::mutex mutex;
    std::vector<std::pair<KavriDataCenter::ContentType, uint64_t>> items;
    void notify(KavriDataCenter::ContentType type, const std::shared_ptr<platform::Object>& content) override {
        std::lock_guard lock(mutex);
        items.emplace_back(type, std::static_pointer_cast<KavriImage>(content)->identifier());
    }
};

class KavriCaptureServiceTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        rear = std::make_shared<CaptureDevice>("back", platform::CaptureDevicePosition::back,
                                               platform::VideoDimensions{640, 360},
                                               std::make_shared<platform::SyntheticDocumentScene>(), true);
        // Replaces the global device list, which is why TearDown puts the defaults back for later
        // tests.
        CaptureDevice::setAvailableDevices({rear});
        // store and recorder are member initialisers, so they already exist when SetUp registers
        // the recorder.
        store->addListener(KavriDataCenter::ContentType::Image, recorder);
        store->addListener(KavriDataCenter::ContentType::Plane, recorder);
    }
    void TearDown() override {
        // Stops the service before the clock fixture tears down and before the device list is
        // swapped back.
        service->stop();
        ManualClockTest::TearDown();
        CaptureDevice::setAvailableDevices(CaptureDevice::defaultDevices());
    }
    std::shared_ptr<CaptureDevice> rear;
    std::shared_ptr<KavriDataCenter> store = std::make_shared<KavriDataCenter>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<KavriCaptureService> service = KavriCaptureService::make(store);
    std::shared_ptr<platform::PreviewSurface> view =
        std::make_shared<platform::PreviewSurface>(platform::Rect(0, 0, 375, 812));
};

TEST_F(KavriCaptureServiceTest, EachFrameReachesTheStoreAsImageThenPlane) {
    service->start(view);
    // Lets the queued permission check and session setup finish before any frame is expected.
    runUntilIdle();
    EXPECT_EQ(service->cameraController(), service->cameraNormalController());
    // One interval yields one frame. The store announces it twice, as Image then Plane, with the
    // same identifier and buffer.
    advance(platform::CaptureSession::kFrameInterval);
    ASSERT_EQ(recorder->items.size(), 2u);
    EXPECT_EQ(recorder->items[0].first, KavriDataCenter::ContentType::Image);
    EXPECT_EQ(recorder->items[1].first, KavriDataCenter::ContentType::Plane);
    EXPECT_EQ(recorder->items[0].second, recorder->items[1].second);
    EXPECT_EQ(store->getLastImage()->buffer(), store->getLastPlane()->buffer());
    EXPECT_EQ(service->currentCameraDimensions(), (KavriCameraDimensions{640, 360}));
}

TEST_F(KavriCaptureServiceTest, ForwardsFocusFreezeTorchAndStop) {
    service->start(view);
    runUntilIdle();
    auto session = service->cameraNormalController()->captureSession();
    // While the device reports it is adjusting focus, frames are dropped, so nothing reaches the
    // store until ignoreFocusCheck is called.
    rear->setAdjustingFocus(true);
    advance(platform::CaptureSession::kFrameInterval);
    EXPECT_TRUE(recorder->items.empty());
    service->ignoreFocusCheck();
    advance(platform::CaptureSession::kFrameInterval);
    EXPECT_EQ(recorder->items.size(), 2u);
    // forceFocusCheck clears the controller's ignore flag again.
    service->forceFocusCheck();
    EXPECT_FALSE(service->cameraNormalController()->ignoreFocusCheck());

    service->freeze();
    EXPECT_FALSE(session->isRunning());
    service->unfreeze();
    EXPECT_TRUE(session->isRunning());
    service->setFlashlight(true);
    EXPECT_TRUE(service->isFlashlightActive());
    EXPECT_EQ(service->cameraAngle(), 0.0f);

    service->stop();
    // stop drops the session and removes the preview layer from the surface.
    EXPECT_FALSE(service->cameraNormalController()->captureSession());
    EXPECT_TRUE(view->sublayers().empty());
    // A later start rebuilds from the permission check on.
    service->start(view);
    runUntilIdle();
    // A different session shows that the restart went through setup again instead of reusing the
    // old one.
    EXPECT_NE(service->cameraNormalController()->captureSession(), session);
}

TEST_F(KavriCaptureServiceTest, StartWhenSetUpCompletesWithinTheCall) {
    service->start(view);
    runUntilIdle();
    auto layer = service->cameraNormalController()->previewLayer();
    view->setFrame({0, 0, 750, 1624});
    // With setup already done, start only re-lays out the existing layer, synchronously. 913.5 is
    // 1624 × 360 / 640: the new view height times the device's 360 ÷ 640 ratio, which is wider
    // than the 750-point view.
    service->start(view);  // no run loop turn needed
    EXPECT_NEAR(service->cameraNormalController()->previewLayer()->frame().width(), 913.5, 1e-3);
    EXPECT_EQ(service->cameraNormalController()->previewLayer(), layer);
}

TEST_F(KavriCaptureServiceTest, ModeSwitchAndStillCaptureNeedTheStillController) {
    // With no still controller running, the switch has no effect: the normal controller and video
    // mode stay, and a still capture creates no high-resolution session.
    service->switchMode(ImageResolutionMode::stillPhoto);
    EXPECT_EQ(service->cameraController(), service->cameraNormalController());
    EXPECT_EQ(service->currentImageResolutionMode(), ImageResolutionMode::video);
    service->captureCurrentFrame();
    runUntilIdle();
    EXPECT_FALSE(service->cameraHightResolutionController()->captureSession());
}

TEST_F(KavriCaptureServiceTest, ViewReleasedBeforeSetUpStartsWithoutPreview) {
    auto shortLived = std::make_shared<platform::PreviewSurface>(platform::Rect(0, 0, 375, 812));
    service->start(shortLived);
    // The surface's only owner lets go before setup runs; the session still starts, but without a
    // preview layer.
    shortLived.reset();
    runUntilIdle();
    EXPECT_TRUE(service->cameraNormalController()->captureSession()->isRunning());
    EXPECT_FALSE(service->cameraNormalController()->previewLayer());
}

struct MotionListener : KavriMotionServiceListener {
    // Any call fails the test.
    void onMotionResult(KavriMotionResult) override { ADD_FAILURE() << "the motion service never reports"; }
};

TEST(KavriMotionService, KeepsEachListenerOnce) {
    KavriMotionService service;
    auto listener = std::make_shared<MotionListener>();
    service.addListener(listener);
    service.addListener(listener);
    EXPECT_EQ(service.listeners().size(), 1u);
    // Removing a distinct instance of the same type leaves the registered one, so removal matches
    // by pointer.
    service.removeListener(std::make_shared<MotionListener>());
    EXPECT_EQ(service.listeners().size(), 1u);
    service.removeListener(listener);
    EXPECT_TRUE(service.listeners().empty());
}

}  // namespace
}  // namespace kavri
