/*
 * Puts the identification screen in a window with one synthetic back camera and a real capture
 * service. It then checks that the screen's preview surface survives the camera's deferred set-up
 * and that a render of the window shows the camera's frame. The capture service is started through
 * the presenter environment's startCamera hook. Its preview layer appears only after the main
 * queue runs, so each test calls runUntilIdle before relying on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "ManualClockFixture.hpp"
#include "basics/KavriCaptureController.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "platform/camera/CaptureVideoPreviewLayer.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/media/FrameConversion.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/KavriOverlayMultiPresenter.hpp"
#include "screens/ident_view/KavriViewController.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/system/KavriCaptureService.hpp"

namespace kavri {
namespace {

using platform::CaptureDevice;

/// The identification screen in a 375 × 812 window, its camera started through a real capture
/// service on a synthetic document scene (the set-up finishes on a later turn of the main queue,
/// as on a phone).
class IdentificationScreenCameraTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        platform::Screen::main().setProfile(platform::DeviceProfile::tall());
        // The only camera offered is a back camera with 640 × 360 video over a synthetic document
        // scene; TearDown restores the default devices.
        CaptureDevice::setAvailableDevices({std::make_shared<CaptureDevice>(
            "back", platform::CaptureDevicePosition::back, platform::VideoDimensions{640, 360},
            std::make_shared<platform::SyntheticDocumentScene>(), true)});
        KavriOverlayMultiPresenter::Environment environment;
        environment.broker = broker.get();
        // The hook holds its own copy of the capture pointer, so starting the camera does not go
        // through the fixture.
        environment.startCamera = [capture = capture](const std::shared_ptr<platform::PreviewSurface>& surface) {
            capture->start(surface);
        };
        environment.messageOverlay = std::make_shared<KavriMessageOverlay>([] { return SessionState::NONE; });
        environment.confirmationMessageOverlay = std::make_shared<KavriConfirmationMessageOverlay>([] {});
        screen = std::make_shared<KavriViewController>(KavriOverlayMultiPresenter::make(std::move(environment)));
        window = platform::Window::make();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The camera is stopped before the window and screen are dropped. The main queue is then
        // drained so deferred work runs while the data center is still up, and only after that is
        // the data center shut down.
        capture->stop();
        window.reset();
        screen.reset();
        runUntilIdle();
        dataCenter->shutdown();
        CaptureDevice::setAvailableDevices(CaptureDevice::defaultDevices());
        ManualClockTest::TearDown();
    }

    std::shared_ptr<KavriServiceBroker> broker = KavriServiceBroker::make(KavriNotificationCenter::shared());
    std::shared_ptr<KavriDataCenter> dataCenter = std::make_shared<KavriDataCenter>();
    std::shared_ptr<KavriCaptureService> capture = KavriCaptureService::make(dataCenter);
    std::shared_ptr<KavriViewController> screen;
    std::shared_ptr<platform::Window> window;
};

TEST_F(IdentificationScreenCameraTest, KeepsItsPreviewSurfaceThroughTheCamerasAsynchronousStart) {
    ASSERT_TRUE(screen->cameraPreview());
    // Held weakly, so the test shows that the screen itself keeps the surface alive across the
    // deferred start.
    std::weak_ptr<platform::PreviewSurface> surface = screen->cameraPreview()->previewSurface();
    EXPECT_FALSE(capture->cameraNormalController()->previewLayer()) << "the set-up has not finished yet";

    runUntilIdle();
    ASSERT_TRUE(surface.lock());
    auto layer = capture->cameraNormalController()->previewLayer();
    ASSERT_TRUE(layer) << "the camera made its preview layer";
    // The camera's layer hangs on that same surface, and its 812-point height comes from the tall
    // profile set in SetUp.
    EXPECT_EQ(layer->superlayer(), surface.lock());
    EXPECT_DOUBLE_EQ(layer->frame().height(), 812) << "sized from the screen";
    EXPECT_EQ(screen->view()->subviews().front(), screen->cameraPreview()) << "beneath every overlay";
}

TEST_F(IdentificationScreenCameraTest, RenderedScreenShowsTheCameraBehindATransparentOverlay) {
    runUntilIdle();
    // One frame interval of the manual clock lets the session produce a frame to compare against.
    advance(platform::CaptureSession::kFrameInterval);
    auto frame = capture->cameraNormalController()->captureSession()->latestFrame();
    ASSERT_TRUE(frame);
    auto progress = screen->overlayPresenter()->activeEntry()->overlay;
    // The active progress overlay is removed, so only the see-through view added below covers the
    // preview.
    screen->overlayPresenter()->removeOverlay(progress);
    runUntilIdle();
    const auto& container = screen->view();
    container->addSubview(std::make_shared<platform::View>(container->bounds()));  // a transparent overlay

    auto image = platform::Renderer::render(*window, 1);
    // The preview fills the screen's height by aspect fill; the 9:16 picture's sides fall outside
    // the screen. Compared as a whole, as the scene's texture makes single pixels depend on the
    // filtering.
    const cv::Mat camera = platform::FrameConversion::colourBitmap(*frame)->rgba();
    // Scaling makes the frame 812 rows tall, and left centres the 375-point screen in the wider
    // result. For example, a 360 × 640 frame scales by 812/640 to 457 columns, giving left = (457
    // − 375) / 2 = 41.
    const double scale = 812.0 / camera.rows;
    cv::Mat scaled;
    cv::resize(camera, scaled, cv::Size(int(std::lround(camera.cols * scale)), 812), 0, 0, cv::INTER_AREA);
    const int left = (scaled.cols - 375) / 2;
    double fromCamera = 0, fromWhite = 0;
    int probes = 0;
    // Samples every eighth pixel from (2, 2): 102 rows by 47 columns, 4794 probes, each summed
    // over three colour channels.
    for (int y = 2; y < 812; y += 8) {
        for (int x = 2; x < 375; x += 8) {
            const auto shown = image->pixel(x, y);
            const cv::Vec4b expected = scaled.at<cv::Vec4b>(y, x + left);
            // The rendered channels are fractions, scaled here to 0–255 to match the camera
            // matrix.
            const double channels[] = {shown.red * 255, shown.green * 255, shown.blue * 255};
            for (int c = 0; c < 3; ++c) {
                fromCamera += std::abs(channels[c] - expected[c]);
                fromWhite += 255 - channels[c];
            }
            ++probes;
        }
    }
    // Both averages are per channel per probe: within 8 levels of the camera frame, and more than
    // 40 levels darker than white.
    EXPECT_LT(fromCamera / (3 * probes), 8) << "the screen shows the camera's latest frame";
    EXPECT_GT(fromWhite / (3 * probes), 40) << "not the white of the screen";
}

}  // namespace
}  // namespace kavri
