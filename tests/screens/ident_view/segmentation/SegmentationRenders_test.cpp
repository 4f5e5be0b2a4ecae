#include <gtest/gtest.h>

#include "ProfilePicture.hpp"
#include "SegmentationScreens.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/Screen.hpp"
#include "screens/ident_view/segmentation/KavriSegmentationCompositeOverlay.hpp"
#include "screens/ident_view/segmentation/KavriSegmentationDocumentImageCaptureComposite.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {
namespace {

/// Draws the capture and preview screens in each state at the three screen profiles into
/// capture-renders/<profile>/ below the test's working folder (the build folder), over the
/// synthetic camera picture where the screen shows the camera, for a person to look at; probes
/// that the controls stay on screen.
class SegmentationRendersTest : public test::SegmentationScreensTest {
protected:
    void SetUp() override {
        SegmentationScreensTest::SetUp();
        KavriStyle::reset();
    }
    void TearDown() override {
        platform::Screen::main().setProfile(platform::DeviceProfile::tall());
        SegmentationScreensTest::TearDown();
    }
    void draw(KavriOverlayView& overlay, const std::shared_ptr<KavriServiceBase>& service, const std::string& name,
              const platform::DeviceProfile& profile) {
        show(overlay, service);
        advanceSeconds(1);  // loads come to rest
        window->layoutIfNeeded();
        test::writeGalleryPicture(*window, "capture-renders", name, profile);
    }

    const std::vector<platform::DeviceProfile> profiles = {
        platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()};
};

TEST_F(SegmentationRendersTest, CaptureScreenLiveWithShutterTorchOnAndAutomatic) {
    KavriTextService::shared().importTexts(
        {{"kavri.platform.ocr.manual.instruction.frontside.title", "Front side"},
         {"kavri.platform.ocr.manual.instruction.frontside.message",
          "Place the front of your document in the frame and take the picture."},
         {"kavri.platform.ocr.v4.instruction.frontside.title", "Front side"},
         {"kavri.platform.ocr.v2.frontside.initial", "Hold the front of your document in the frame."}});
    for (const auto& profile : profiles) {
        SCOPED_TRACE(profile.name);
        for (const auto& [name, manual, torch] :
             {std::tuple{"capture-live", true, false}, std::tuple{"capture-torch-on", true, true},
              std::tuple{"capture-automatic", false, false}}) {
            KavriSDK::shared().config().shouldOCRSelectByUser = manual;
            startCapture();
            camera->torch = torch;
            cameraWindow(profile);
            auto screen = std::make_shared<KavriSegmentationCompositeOverlay>(
                segmentation, nullptr, manualClassification, SessionState::FRONT_SEGMENTATION,
                KavriTextService::shared().text(
                    KavriTextService::Keys::kavri_platform_ocr_v4_instruction_frontside_title),
                KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_ocr_v2_frontside_initial));
            draw(*screen, segmentation, name, profile);
            expectInSafeArea(*screen->cardOverlay->bottomView, profile);
            if (manual) expectInSafeArea(*screen->captureButton, profile);
            hide(*screen);
            segmentation->stop();
        }
    }
}

TEST_F(SegmentationRendersTest, PreviewCardReviewAndDisplayOnly) {
    KavriTextService::shared().importTexts(
        {{"kavri.platform.documentcapture.v2.preview.message", "Is everything readable and free of glare?"},
         {"kavri.platform.documentcapture.v2.preview.continueButton", "Continue"},
         {"kavri.platform.documentcapture.v2.preview.redoButton", "Take again"}});
    for (const auto& profile : profiles) {
        SCOPED_TRACE(profile.name);
        startCapture();
        takeStill();
        cameraWindow(profile);
        auto review = std::make_shared<KavriPreviewCardViewOverlay>(segmentation, false, manualClassification);
        draw(*review, segmentation, "preview-review", profile);
        expectInSafeArea(*review->bottomView, profile);
        expectInSafeArea(*review->bottomView->retakeContainerView, profile);
        hide(*review);

        cameraWindow(profile);
        auto frozen = std::make_shared<KavriSegmentationDocumentImageCaptureComposite>(segmentation,
                                                                                       manualClassification, nullptr);
        draw(*frozen, nullptr, "preview-display-only", profile);
        hide(*frozen);
        segmentation->stop();
    }
}

}  // namespace
}  // namespace kavri
