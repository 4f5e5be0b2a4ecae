/*
 * Tests the video and still-photo capture controllers against simulated cameras and a manually
 * driven clock, plus one pixel-buffer copy. The fixture installs a 1920×1080 rear camera showing a
 * document scene and a 1280×720 front camera showing a face scene, grants camera access, and
 * routes the settings-popup and analytics hooks to one recording object. Asynchronous work only
 * moves when a test calls runUntilIdle or advance, so each step's effects can be checked in order.
 * Device lists, authorization, hooks and the shared camera info are process-wide, which is why
 * SetUp and TearDown set them back explicitly.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "ManualClockFixture.hpp"
#include "SystemLogCapture.hpp"
#include "basics/KavriCameraAccessHooks.hpp"
#include "basics/KavriCaptureCameraInfo.hpp"
#include "basics/KavriCaptureController.hpp"
#include "basics/KavriCaptureHightResolutionController.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/camera/SyntheticFaceScene.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/media/FrameConversion.hpp"

namespace kavri {
namespace {

using platform::CaptureDevice;
using platform::CaptureDevicePosition;

// Collects delivered images under a lock, so deliveries and the test's reads can interleave;
// received() returns a copy, giving the test a snapshot that later deliveries cannot change.
struct Receiver : KavriImageReceiverProtocol {
    std::mutex mutex;
    std::vector<std::shared_ptr<KavriImage>> images;
    void receive(const std::shared_ptr<KavriImage>& image) override {
        std::lock_guard lock(mutex);
        images.push_back(image);
    }
    std::vector<std::shared_ptr<KavriImage>> received() {
        std::lock_guard lock(mutex);
        return images;
    }
};

// One object stands in for both hook slots: it counts settings popups and keeps analytics event
// names in the order they arrive.
struct Hooks : KavriCameraSettingsPresenter, KavriAnalyticsEventRecorder {
    std::mutex mutex;
    int popups = 0;
    std::vector<std::string> events;
    void showCameraSettingPopup() override {
        std::lock_guard lock(mutex);
        ++popups;
    }
    void recordEvent(const std::string& event) override {
        std::lock_guard lock(mutex);
        events.push_back(event);
    }
};

class CaptureControllerTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        rear =
            std::make_shared<CaptureDevice>("back", CaptureDevicePosition::back, platform::VideoDimensions{1920, 1080},
                                            std::make_shared<platform::SyntheticDocumentScene>(), true);
        front =
            std::make_shared<CaptureDevice>("front", CaptureDevicePosition::front, platform::VideoDimensions{1280, 720},
                                            std::make_shared<platform::SyntheticFaceScene>(), false);
        CaptureDevice::setAvailableDevices({rear, front});
        CaptureDevice::setAuthorizationStatus(platform::AuthorizationStatus::authorized);
        hooks = std::make_shared<Hooks>();
        KavriCameraAccessHooks::settingsPresenter() = hooks;
        KavriCameraAccessHooks::analytics() = hooks;
        // Cleared so that a test can compare the camera info against an empty value and see
        // whether startCapture wrote it.
        KavriCaptureCameraInfo::shared().setCameraInfo({});
    }
    // Capture is stopped while the clock fixture is still up; then the static device,
    // authorization, access-answer and hook settings are restored so the next test starts from the
    // same state.
    void TearDown() override {
        if (video) video->stopCapture();
        ManualClockTest::TearDown();
        KavriCameraAccessHooks::settingsPresenter() = nullptr;
        KavriCameraAccessHooks::analytics() = nullptr;
        CaptureDevice::setAvailableDevices(CaptureDevice::defaultDevices());
        CaptureDevice::setAuthorizationStatus(platform::AuthorizationStatus::authorized);
        CaptureDevice::setAccessRequestAnswer(true);
    }

    /// Prepares `controller` and returns the completion's error (nullopt also when it did not run).
    std::optional<KavriCaptureError> prepare(KavriBaseCaptureController& controller, bool* ran = nullptr) {
        bool called = false;
        std::optional<KavriCaptureError> result;
        controller.prepare([&](const std::optional<KavriCaptureError>& error) {
            EXPECT_TRUE(platform::isMainThread());
            called = true;
            result = error;
        });
        runUntilIdle();
        if (ran) *ran = called;
        return result;
    }

    std::shared_ptr<CaptureDevice> rear, front;
    std::shared_ptr<Hooks> hooks;
    std::shared_ptr<KavriCaptureController> video = KavriCaptureController::make();
};

TEST_F(CaptureControllerTest, DeniedPermissionShowsSettingsAndNeverCompletes) {
    CaptureDevice::setAuthorizationStatus(platform::AuthorizationStatus::denied);
    test::SystemLogCapture log;
    // Starts true so that a completion that never runs is what makes the check pass.
    bool ran = true;
    prepare(*video, &ran);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.contains("cameraAuthorizationStatus=denied"));
    EXPECT_EQ(hooks->popups, 1);
    EXPECT_FALSE(video->captureSession());
}

TEST_F(CaptureControllerTest, RefusedRequestStillCompletesWithThePlatformError) {
    CaptureDevice::setAuthorizationStatus(platform::AuthorizationStatus::notDetermined);
    CaptureDevice::setAccessRequestAnswer(false);
    test::SystemLogCapture log;
    bool ran = false;
    auto error = prepare(*video, &ran);
    ASSERT_TRUE(ran);
    ASSERT_TRUE(error);
    // With access not yet decided the controller asks, and a refusal still reaches the completion
    // as the platform's not-authorized error, after the request and cancel events are recorded in
    // that order.
    EXPECT_EQ(std::get<platform::CaptureError>(*error).code, platform::CaptureError::kApplicationIsNotAuthorized);
    EXPECT_TRUE(log.contains("cameraAuthorizationStatus=notDetermined"));
    EXPECT_EQ(hooks->events,
              (std::vector<std::string>{"Camera Access Request shown", "Camera Access - Cancel Button"}));
    EXPECT_FALSE(video->wasSetupSuccess());
}

TEST_F(CaptureControllerTest, SetUpStartsOnRearCameraAndSwitches) {
    bool ran = false;
    // No error here means the set-up succeeded.
    EXPECT_FALSE(prepare(*video, &ran));
    ASSERT_TRUE(ran);
    auto session = video->captureSession();
    ASSERT_TRUE(session);
    EXPECT_EQ(video->currentCameraPosition(), CameraPosition::rear);
    EXPECT_EQ(session->inputs(), (std::vector{video->rearCameraInput()}));
    EXPECT_TRUE(video->frontCameraInput());
    EXPECT_EQ(rear->focusMode(), platform::FocusMode::continuousAutoFocus);
    EXPECT_EQ(video->currentCameraDimensions(), (KavriCameraDimensions{1920, 1080}));

    // A second prepare completes at once, on the calling thread, with the same session.
    bool immediate = false;
    video->prepare([&](const auto& error) { immediate = !error; });
    EXPECT_TRUE(immediate);
    EXPECT_EQ(video->captureSession(), session);

    video->switchToFrontCamera();
    EXPECT_EQ(video->currentCameraPosition(), CameraPosition::front);
    EXPECT_EQ(session->inputs(), (std::vector{video->frontCameraInput()}));
    EXPECT_EQ(video->currentCameraDimensions(), (KavriCameraDimensions{1280, 720}));
    // Switching to the camera already in use must not reconfigure the session, so the
    // configuration count stays the same.
    const int commits = session->configurationCount();
    video->switchToFrontCamera();
    EXPECT_EQ(session->configurationCount(), commits);

    video->stopCapture();
    EXPECT_FALSE(video->captureSession());
    // After a stop the dimensions fall back to 1×1, and a new prepare builds a fresh session.
    EXPECT_EQ(video->currentCameraDimensions(), (KavriCameraDimensions{1, 1}));
    EXPECT_FALSE(prepare(*video));
    EXPECT_NE(video->captureSession(), session);
}

// Three set-ups on the same controller: no cameras, a session that rejects inputs, then a
// front-only device that succeeds, which shows that a failed prepare does not block a later one.
TEST_F(CaptureControllerTest, SetUpFailures) {
    CaptureDevice::setAvailableDevices({});
    auto error = prepare(*video);
    ASSERT_TRUE(error);
    EXPECT_EQ(describe(*error), "noCamerasAvailable");

    CaptureDevice::setAvailableDevices({front});
    platform::CaptureSession::setAcceptsInputs(false);
    error = prepare(*video);
    // Restored before the assertions, since a failing ASSERT returns early and TearDown does not
    // reset this process-wide switch.
    platform::CaptureSession::setAcceptsInputs(true);
    ASSERT_TRUE(error);
    EXPECT_EQ(std::get<CameraControllerError>(*error), CameraControllerError::inputsAreInvalid);

    CaptureDevice::setAvailableDevices({front});
    EXPECT_FALSE(prepare(*video));
    EXPECT_EQ(video->currentCameraPosition(), CameraPosition::front);
}

TEST_F(CaptureControllerTest, StopDuringSetUpLeavesTheNextPrepareToBuildTheCamera) {
    // Stopped before the set-up has run: the set-up is dropped, its completion never runs.
    bool ran = false;
    video->prepare([&](const auto&) { ran = true; });
    video->stopCapture();
    runUntilIdle();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(video->wasSetupSuccess());
    EXPECT_FALSE(video->captureSession());

    // Stopped after the set-up has built everything but before its completion reached the main
    // queue: the completion must not mark the stopped controller as set up.
    video->prepare([&](const auto&) { ran = true; });
    const KavriBaseCaptureController& base = *video;
    // The set-up runs on another thread, so the wait uses real time rather than the manual clock;
    // the completion cannot run before runUntilIdle, which leaves a window in which to stop.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!base.captureOutput() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    ASSERT_TRUE(base.captureOutput());
    video->stopCapture();
    runUntilIdle();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(video->wasSetupSuccess());

    // Either way the next prepare builds a session with the camera in it.
    EXPECT_FALSE(prepare(*video, &ran));
    ASSERT_TRUE(ran);
    ASSERT_TRUE(video->captureSession());
    EXPECT_EQ(video->captureSession()->inputs(), (std::vector{video->rearCameraInput()}));
}

TEST_F(CaptureControllerTest, FrontOnlyDeviceKeepsItsCameraAfterStopAndRestart) {
    CaptureDevice::setAvailableDevices({front});
    // The second round checks that a stop does not lose the only camera: the re-prepared session
    // still holds the front input.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(prepare(*video)) << round;
        ASSERT_TRUE(video->captureSession()) << round;
        EXPECT_EQ(video->captureSession()->inputs(), (std::vector{video->frontCameraInput()})) << round;
        EXPECT_EQ(video->currentCameraPosition(), CameraPosition::front) << round;
        video->stopCapture();
    }
}

// Setting the torch to the mode it is already in must take no configuration lock; when the lock
// fails, the torch keeps its old state and the failure is logged.
TEST_F(CaptureControllerTest, TorchSkipsTheLockWhenAlreadyInMode) {
    EXPECT_FALSE(video->isFlashlightOn());
    prepare(*video);
    video->setFlashlight(true);
    EXPECT_TRUE(video->isFlashlightOn());
    const int locks = rear->configurationLockCount();
    video->setFlashlight(true);
    EXPECT_EQ(rear->configurationLockCount(), locks);
    rear->setConfigurationLockFails(true);
    test::SystemLogCapture log;
    video->setFlashlight(false);
    EXPECT_TRUE(log.contains("Torch could not be used"));
    EXPECT_TRUE(video->isFlashlightOn());
}

// The portrait format is 1080×1920 and aspect fill scales it to the view's height: 812/1920 × 1080
// = 456.75 wide, overhanging (456.75 − 375)/2 = 40.875 on each side, hence the layer's x of
// −40.875.
TEST_F(CaptureControllerTest, PreviewGeometryFor375x812ViewAnd1920x1080Format) {
    prepare(*video);
    auto view = std::make_shared<platform::PreviewSurface>(platform::Rect(0, 0, 375, 812));
    ASSERT_TRUE(video->startCapture(view));
    const auto info = KavriCaptureCameraInfo::shared().cameraInfo();
    EXPECT_DOUBLE_EQ(info.width, 456.75);
    EXPECT_DOUBLE_EQ(info.height, 812);
    EXPECT_DOUBLE_EQ(info.delta, 40.875);
    EXPECT_EQ(video->previewLayer()->frame(), platform::Rect(-40.875, 0, 456.75, 812));
    EXPECT_EQ(video->previewLayer()->videoGravity(), platform::VideoGravity::resizeAspectFill);
    // A second start on the same view inserts the layer once.
    video->startCapture(view);
    EXPECT_EQ(view->sublayers().size(), 1u);
}

// Without a prepare the start fails and logs; once prepared, a start with no view still runs the
// session but leaves the camera info empty.
TEST_F(CaptureControllerTest, StartWithoutViewOrRearCameraOrSession) {
    {
        test::SystemLogCapture log;
        EXPECT_FALSE(video->startCapture(nullptr));
        EXPECT_TRUE(log.contains("ERROR: Capture not prepared"));
    }
    CaptureDevice::setAvailableDevices({front});
    prepare(*video);
    EXPECT_TRUE(video->startCapture(nullptr));
    EXPECT_EQ(KavriCaptureCameraInfo::shared().cameraInfo(), KavriCaptureCameraInfo::CameraInfo{});
    EXPECT_TRUE(video->captureSession()->isRunning());
    auto view = std::make_shared<platform::PreviewSurface>(platform::Rect(0, 0, 540, 960));
    video->startCapture(view);
    // 960/1920 × 1080 = 540, so the layer fits the 540-wide view with no overhang.
    EXPECT_DOUBLE_EQ(KavriCaptureCameraInfo::shared().cameraInfo().width, 540);  // 1080 × 1920 default
}

// Frames are held back while the camera adjusts focus; three intervals deliver nothing. Once the
// focus check is ignored, each of the next two frames arrives as a full image and then a grayscale
// one, sharing identifier and buffer, in portrait size.
TEST_F(CaptureControllerTest, DeliversFullThenGrayscaleAndHonoursTheFocusGate) {
    auto receiver = std::make_shared<Receiver>();
    video->setDelegate(receiver);
    prepare(*video);
    video->startCapture(nullptr);
    rear->setAdjustingFocus(true);
    advance(platform::CaptureSession::kFrameInterval * 3);
    EXPECT_TRUE(receiver->received().empty());
    video->setIgnoreFocusCheck(true);
    advance(platform::CaptureSession::kFrameInterval * 2);
    auto images = receiver->received();
    ASSERT_EQ(images.size(), 4u);
    for (size_t i = 0; i < images.size(); i += 2) {
        EXPECT_EQ(images[i]->format(), KavriImage::ImageFormat::full);
        EXPECT_EQ(images[i + 1]->format(), KavriImage::ImageFormat::grayscale);
        EXPECT_EQ(images[i]->identifier(), images[i + 1]->identifier());
        EXPECT_EQ(images[i]->buffer(), images[i + 1]->buffer());
        EXPECT_EQ(images[i]->width(), 1080);
        EXPECT_EQ(images[i]->height(), 1920);
    }
    // Identifiers grow from frame to frame.
    EXPECT_LT(images[0]->identifier(), images[2]->identifier());
    rear->setAdjustingFocus(false);
    // With the delegate cleared nothing more arrives, even after the focus gate has opened.
    video->setDelegate({});
    advance(platform::CaptureSession::kFrameInterval);
    EXPECT_EQ(receiver->received().size(), 4u);
}

// Row strides of 11 and 13 bytes add padding past each row's pixels. Every byte, padding included,
// is filled with row × 16 + x + plane × 100 (plane 1, row 1, x 2 gives 118), so a copy that
// shifted rows would compare unequal.
TEST(PixelBufferCopy, PaddedStrideSourceCopiesIdentically) {
    auto source = platform::PixelBuffer::createWithBytesPerRow(
        6, 4, platform::PixelFormat::k420YpCbCr8BiPlanarFullRange, {11, 13});
    ASSERT_TRUE(source);
    for (size_t plane = 0; plane < 2; ++plane) {
        for (int row = 0; row < source->heightOfPlane(plane); ++row) {
            for (size_t x = 0; x < source->bytesPerRowOfPlane(plane); ++x) {
                source->baseAddressOfPlane(plane)[static_cast<size_t>(row) * source->bytesPerRowOfPlane(plane) + x] =
                    static_cast<uint8_t>(row * 16 + static_cast<int>(x) + static_cast<int>(plane) * 100);
            }
        }
    }
    source->attachments["colourSpace"] = "BT.709";
    auto copied = copy(*source);
    ASSERT_TRUE(copied);
    // The copy uses a different row stride, so rows are compared only over their visible bytes,
    // width × bytes per pixel, rather than as one block.
    EXPECT_NE(copied->bytesPerRowOfPlane(0), source->bytesPerRowOfPlane(0));
    EXPECT_EQ(copied->attachments, source->attachments);
    // The copy must leave the source unlocked and carry its attachments over.
    EXPECT_EQ(source->lockCount(), 0);
    for (size_t plane = 0; plane < 2; ++plane) {
        const size_t rowBytes = static_cast<size_t>(source->widthOfPlane(plane) * source->bytesPerPixelOfPlane(plane));
        for (int row = 0; row < source->heightOfPlane(plane); ++row) {
            EXPECT_EQ(
                0, std::memcmp(
                       copied->baseAddressOfPlane(plane) + static_cast<size_t>(row) * copied->bytesPerRowOfPlane(plane),
                       source->baseAddressOfPlane(plane) + static_cast<size_t>(row) * source->bytesPerRowOfPlane(plane),
                       rowBytes));
        }
    }
}

// Capturing with no session, and then with a session that is not running, delivers nothing. After
// a start, one capture delivers one ARGB photo that holds a decoded image rather than a pixel
// buffer, and the preview layer matches the view with no overhang.
TEST_F(CaptureControllerTest, StillPhotoControllerDeliversDecodedPhoto) {
    auto still = KavriCaptureHightResolutionController::make();
    auto receiver = std::make_shared<Receiver>();
    still->setDelegate(receiver);
    still->captureImage();  // no session
    prepare(*still);
    // The still controller builds its session with the photo preset rather than the video one.
    EXPECT_EQ(still->captureSession()->sessionPreset(), platform::SessionPreset::photo);
    still->captureImage();  // session not running
    runUntilIdle();
    EXPECT_TRUE(receiver->received().empty());
    auto view = std::make_shared<platform::PreviewSurface>(platform::Rect(0, 0, 375, 812));
    ASSERT_TRUE(still->startCapture(view));
    runUntilIdle();
    EXPECT_EQ(still->previewLayer()->frame(), platform::Rect(0, 0, 375, 812));
    still->captureImage();
    runUntilIdle();
    auto images = receiver->received();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_TRUE(images[0]->isARGB());
    EXPECT_FALSE(images[0]->buffer());
    ASSERT_TRUE(images[0]->originalImage());
    EXPECT_EQ(images[0]->width(), 1920);  // the photo output's landscape connection
    EXPECT_EQ(images[0]->height(), 1080);
    still->stopCapture();
}

}  // namespace
}  // namespace kavri
