#include <gtest/gtest.h>

#include "PictureProbes.hpp"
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
/// synthetic camera picture where the screen shows the camera, for a person to look at, and
/// checks in each picture what that person looks for: the camera or the still in the card's
/// hole, the texts, the controls on screen in their colours.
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
        picture = test::pictureOf(*window);
    }
    /// The share of `view`'s place drawn in the theme's primary colour.
    double primaryShare(const platform::View& view) const {
        return test::shareOfColour(*picture, test::frameOn(*window, view),
                                   KavriStyle::color(KavriStyle::Color::Primary), 0.15);
    }
    /// The preview card's message, its continue button (filled as `continueFill`) and the retake
    /// link, seen in the safe area.
    void expectPreviewCardSeen(const KavriPreviewCardViewOverlay& preview, KavriStyle::Color continueFill,
                               const platform::DeviceProfile& profile) {
        test::expectTextsSeen(*window, {"Is everything readable and free of glare?", "Continue", "Take again"},
                              profile);
        test::expectButtonSeen(*window, *picture, *preview.bottomView->continueButton, KavriStyle::color(continueFill),
                               profile);
        test::expectSeenInSafeArea(*window, *preview.bottomView->retakeContainerView, profile);
    }

    std::shared_ptr<platform::Image> picture;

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
            EXPECT_TRUE(test::showsTheCameraInTheHole(*screen, *screen->cardOverlay->maskView.lock()));
            expectInSafeArea(*screen->cardOverlay->bottomView, profile);
            test::expectTextSeen(*window, "Front side", profile);
            test::expectTextSeen(*window,
                                 manual ? "Place the front of your document in the frame and take the picture."
                                        : "Hold the front of your document in the frame.",
                                 profile);
            // The round capture button only when the user takes the picture.
            if (manual) {
                test::expectSeenInSafeArea(*window, *screen->captureButton, profile);
                EXPECT_GT(primaryShare(*screen->captureButton), 0.2) << "the capture button is drawn";
            } else {
                EXPECT_FALSE(screen->captureButton && platform::UiTestDriver::isVisible(*screen->captureButton));
            }
            test::expectSeenInSafeArea(*window, *test::closeCrossOf(*screen), profile);
            // The torch button lights up in the primary colour while the torch is on.
            const auto& torchButton = *test::torchButtonOf(*screen);
            test::expectSeenInSafeArea(*window, torchButton, profile);
            if (torch) {
                EXPECT_GT(primaryShare(torchButton), 0.03) << "the torch button is lit";
            } else {
                EXPECT_LT(primaryShare(torchButton), 0.005) << "the torch button is not lit";
            }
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
        // The still in the hole instead of the camera, and the buttons to go on with it or not.
        EXPECT_FALSE(test::showsTheCameraInTheHole(*review, *review->maskView.lock()));
        expectInSafeArea(*review->bottomView, profile);
        expectPreviewCardSeen(*review, KavriStyle::Color::Primary_Button, profile);
        hide(*review);

        // While the still is sent: the same card, its buttons greyed out under the loading animation.
        cameraWindow(profile);
        auto frozen = std::make_shared<KavriSegmentationDocumentImageCaptureComposite>(segmentation,
                                                                                       manualClassification, nullptr);
        draw(*frozen, nullptr, "preview-display-only", profile);
        auto& preview = *frozen->previewCardViewOverlay;
        EXPECT_FALSE(test::showsTheCameraInTheHole(preview, *preview.maskView.lock()));
        expectPreviewCardSeen(preview, KavriStyle::Color::Button_Disabled, profile);
        ASSERT_TRUE(preview.loadingAnimationView());
        test::expectSeenInSafeArea(*window, *preview.loadingAnimationView(), profile);
        EXPECT_GT(primaryShare(*preview.loadingAnimationView()), 0.005) << "the loading animation is drawn";
        test::expectSeenInSafeArea(*window, *test::closeCrossOf(*frozen), profile);
        hide(*frozen);
        segmentation->stop();
    }
}

}  // namespace
}  // namespace kavri
