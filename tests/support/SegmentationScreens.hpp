#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FakeCaptureService.hpp"
#include "ManualClockFixture.hpp"
#include "OverlayShowing.hpp"
#include "RecordingSender.hpp"
#include "RouterDouble.hpp"
#include "kavri/KavriSDK.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/media/FrameConversion.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "services/KavriClassificationService.hpp"
#include "services/KavriManualClassificationService.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/system/KavriDataCenter.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri::test {

/// The segmentation step's services on a recording channel and a fake camera, for the capture
/// and preview screens: the user's still comes from the synthetic document scene through the
/// frame store, as the camera delivers it.
class SegmentationScreensTest : public OverlayScreensTest {
protected:
    void SetUp() override {
        OverlayScreensTest::SetUp();
        RequestFactory::setSessionKey("SESSION");
        KavriAnimationAssets::reset();
        KavriTextService::shared().reset();
        savedSelectByUser = KavriSDK::shared().config().shouldOCRSelectByUser;
        KavriSDK::shared().config().shouldOCRSelectByUser = true;
        router = std::make_shared<RouterDouble>();
        KavriUIRouterProtocol::sharedInstance() = router;
        window = platform::Window::make();
    }
    void TearDown() override {
        segmentation->stop();
        runUntilIdle();
        dataCenter->shutdown();
        KavriSDK::shared().config().shouldOCRSelectByUser = savedSelectByUser;
        RouterDouble::uninstall();
        KavriAnimationAssets::reset();
        OverlayScreensTest::TearDown();
    }

    /// The camera picture the still is taken from.
    static std::shared_ptr<KavriImage> cameraFrame(uint64_t identifier) {
        static const auto buffer = platform::FrameConversion::pixelBufferFromBGR(
            platform::SyntheticDocumentScene(1).render(0, {1080, 1920}).image,
            platform::PixelFormat::k420YpCbCr8BiPlanarFullRange);
        return std::make_shared<KavriImage>(buffer, KavriImage::ImageFormat::full, identifier, false, nullptr);
    }

    /// The segmentation step of `side` running in the user's capture mode.
    void startCapture(SessionState side = SessionState::FRONT_SEGMENTATION) {
        segmentation->start(side);
        ASSERT_EQ(segmentation->getOwnState(), ServiceState::RUNNING);
    }
    /// The user's still arrives: the service keeps it for review (WAITING_FOR_INPUT).
    std::shared_ptr<KavriImage> takeStill() {
        segmentation->takePicture();
        clock->setWallMillis(clock->wallMillis() + 501);
        auto still = cameraFrame(++stills);
        dataCenter->pushNewImage(still);
        runUntilIdle();
        EXPECT_EQ(segmentation->getOwnState(), ServiceState::WAITING_FOR_INPUT);
        return still;
    }
    /// A window of the profile with the live camera picture filling it.
    void cameraWindow(const platform::DeviceProfile& profile) {
        platform::Screen::main().setProfile(profile);  // the test puts the profile back
        window = platform::Window::make();
        auto bitmap = cameraFrame(0)->bitmap();
        const cv::Mat rgba = bitmap->rgba();
        auto cameraView =
            std::make_shared<platform::ImageView>(platform::Image::fromRgba(rgba.cols, rgba.rows, rgba.data));
        cameraView->contentMode = platform::ContentMode::scaleAspectFill;
        cameraView->setFrame(window->bounds());
        window->addSubview(cameraView);
    }
    /// `view` lies inside the window's safe area.
    void expectInSafeArea(const platform::View& view, const platform::DeviceProfile& profile) {
        test::expectInSafeArea(*window, view, profile);
    }
    /// The segmentation requests sent so far.
    size_t segmentationSends() const {
        size_t count = 0;
        for (const auto& call : sender->calls()) count += call == "send SEGMENTATION";
        return count;
    }

    bool savedSelectByUser = true;
    uint64_t stills = 0;
    std::shared_ptr<FakeCaptureService> camera = std::make_shared<FakeCaptureService>();
    std::shared_ptr<KavriDataCenter> dataCenter = std::make_shared<KavriDataCenter>();
    std::shared_ptr<KavriSegmentationService> segmentation =
        std::make_shared<KavriSegmentationService>(sender, dataCenter, camera);
    std::shared_ptr<KavriClassificationService> classification =
        std::make_shared<KavriClassificationService>(sender, segmentation, camera);
    std::shared_ptr<KavriManualClassificationService> manualClassification =
        std::make_shared<KavriManualClassificationService>(sender, classification);
    std::shared_ptr<RouterDouble> router;
};

}  // namespace kavri::test
