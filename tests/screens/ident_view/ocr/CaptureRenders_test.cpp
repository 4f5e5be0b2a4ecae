/*
 * Renders the torch button and the instruction cards over a synthetic camera frame for the small,
 * medium and tall screen profiles, writes each picture with writeGalleryPicture, and checks alpha
 * values in a separate render of the overlay alone. The fixture resets the shared style, animation
 * assets and texts before each test, and resets the screen profile afterwards. render() does the
 * shared work: set the profile, build the window, backdrop and overlay, show it, let the manual
 * clock run, save the picture and return the probe image. paperChosen() builds the service chain
 * one card needs to see a paper document.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgproc.hpp>

#include "FakeCaptureService.hpp"
#include "ManualClockFixture.hpp"
#include "ProfilePicture.hpp"
#include "RecordingSender.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/KavriFlashlightOverlay.hpp"
#include "screens/ident_view/ocr/KavriOCRInstructionCardOverlay.hpp"
#include "screens/ident_view/ocr/KavriSecurityInstructionCardOverlay.hpp"
#include "services/KavriClassificationService.hpp"
#include "services/KavriManualClassificationService.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/system/KavriDataCenter.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {
namespace {

/// Draws the torch button and the instruction cards over a camera frame at the three screen
/// profiles into capture-renders/<profile>/ below the test's working folder (the build folder),
/// for a person to look at, and probes the pixels that matter.
class CaptureRendersTest : public test::ManualClockTest {
protected:
    // Style, animation assets and texts are process-wide singletons, so they are reset to keep one
    // test's imports out of the next test's renders.
    void SetUp() override {
        ManualClockTest::SetUp();
        KavriStyle::reset();
        KavriAnimationAssets::reset();
        KavriTextService::shared().reset();
    }
    void TearDown() override {
        // Screen::main() is shared, and render() leaves it on whichever profile ran last, so the
        // tall profile is set back here for later tests.
        platform::Screen::main().setProfile(platform::DeviceProfile::tall());
        ManualClockTest::TearDown();
    }
    /// A frame of the synthetic document scene filling the screen, as the camera preview shows it.
    static std::shared_ptr<platform::ImageView> cameraBackdrop(const platform::Rect& bounds) {
        // The scene is rendered at the window's size so the backdrop fills the bounds. It is
        // converted from BGR to RGBA because Image::fromRgba takes RGBA bytes.
        const platform::SyntheticDocumentScene scene;
        cv::Mat rgba;
        cv::cvtColor(scene.render(30, cv::Size(int(bounds.width()), int(bounds.height()))).image, rgba,
                     cv::COLOR_BGR2RGBA);
        auto backdrop =
            std::make_shared<platform::ImageView>(platform::Image::fromRgba(rgba.cols, rgba.rows, rgba.data));
        backdrop->setFrame(bounds);
        return backdrop;
    }

    /// Shows the overlay over the camera frame and writes the picture to
    /// capture-renders/<profile>/<name>.png; returns the overlay alone at scale 1 for probes.
    std::shared_ptr<platform::Image> render(const platform::DeviceProfile& profile, KavriOverlayView& overlay,
                                            const std::string& name) {
        // The profile is switched before the window, backdrop and overlay are made, so they are
        // all built for this profile.
        platform::Screen::main().setProfile(profile);
        auto window = platform::Window::make();
        window->addSubview(cameraBackdrop(window->bounds()));
        auto root = overlay.createView(window->bounds());
        window->addSubview(root);
        // The overlay's root is laid out before onShow, so its subviews already have frames when
        // it is shown.
        root->layoutIfNeeded();
        // No instructions service is passed, so the overlay follows no step state here.
        overlay.onShow(nullptr);
        // Advancing the manual clock 4 seconds lets loads and one-shot animations finish before
        // the picture is taken.
        advanceSeconds(4);  // loads and one-shot animations come to rest
        window->layoutIfNeeded();
        test::writeGalleryPicture(*window, "capture-renders", name, profile);
        // Only the overlay's root is rendered, without the backdrop. Alpha 0 in this image
        // therefore means the overlay drew nothing there and the camera would show through.
        return platform::Renderer::render(*root, 1);
    }

    /// A manual classification that chose a paper identity card.
    std::shared_ptr<KavriManualClassificationService> paperChosen() {
        // The segmentation, classification and manual classification services all share one
        // recording sender and one fake camera. proceed("DE", IDCARD_PAPER) records a paper ID
        // card as the user's choice, which the back-side card reads.
        auto sender = std::make_shared<test::RecordingSender>();
        auto camera = std::make_shared<test::FakeCaptureService>();
        auto segmentation =
            std::make_shared<KavriSegmentationService>(sender, std::make_shared<KavriDataCenter>(), camera);
        auto chosen = std::make_shared<KavriManualClassificationService>(
            sender, std::make_shared<KavriClassificationService>(sender, segmentation, camera));
        chosen->proceed("DE", DocumentType::IDCARD_PAPER);
        return chosen;
    }

    // Each test renders every overlay once per profile, in this order.
    const std::vector<platform::DeviceProfile> profiles = {
        platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()};
};

// Runs 3 profiles × plain/animated × torch off/on, 12 renders in all. The plain case's asset
// provider returns nullopt, so the button has no animation URL.
TEST_F(CaptureRendersTest, TorchButtonDrawsOnlyItsButton) {
    auto camera = std::make_shared<test::FakeCaptureService>();
    for (const auto& profile : profiles) {
        for (const bool plain : {true, false}) {
            for (const bool on : {false, true}) {
                // The torch is set before the overlay is built, so each render shows the button in
                // that torch state.
                camera->torch = on;
                // Both providers are lambdas. The camera provider hands back the same fake camera
                // each time, and the asset provider depends only on plain.
                auto overlay = std::make_shared<KavriFlashlightOverlay>(
                    [camera] { return camera; },
                    [plain]() -> std::optional<std::string> {
                        if (plain) return std::nullopt;
                        return KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_global_animationUrl_flash);
                    });
                auto image = render(profile, *overlay,
                                    std::string("torch-") + (plain ? "plain-" : "animated-") + (on ? "on" : "off"));
                // Labels failures with the profile name. It is placed after render(), so it only
                // covers the checks below.
                SCOPED_TRACE(profile.name);
                // The camera shows through everywhere but the button.
                EXPECT_EQ(image->pixel(int(profile.size.width / 2), int(profile.size.height / 2)).alpha, 0);
                // flashButton is a weak pointer. lock() succeeds because the overlay is still
                // alive in this loop pass.
                const auto frame = overlay->flashButton.lock()->frame();
                double drawn = 0;
                // The probe image is rendered at scale 1, so each point in the button's frame maps
                // to one pixel. Any alpha summed here shows the button was drawn.
                for (int x = int(frame.minX()); x < int(frame.maxX()); ++x) {
                    for (int y = int(frame.minY()); y < int(frame.maxY()); ++y) drawn += image->pixel(x, y).alpha;
                }
                EXPECT_GT(drawn, 0);
            }
        }
    }
}

// Renders 4 cards × 3 profiles, 12 pictures in all. Each card comes from a factory, so each render
// gets a fresh overlay.
TEST_F(CaptureRendersTest, InstructionCardsDarkenAroundTheHoleAndShowTheirBottomCard) {
    struct Card {
        std::string name;
        std::function<std::shared_ptr<KavriInstructionCardOverlay>()> make;
    };
    // The paper-back card captures this because it calls paperChosen(), which needs the fixture.
    const std::vector<Card> cards = {
        {"instruction-front",
         [] {
             return std::make_shared<KavriOCRInstructionCardOverlay>(
                 SessionState::SHOW_FRONT_OCR_INSTRUCTION, nullptr, nullptr, "cardFRONT", "Front side",
                 "Hold the front of your card in the frame.", "Ready",
                 CardDesignInfo{{222, 140}, {670, 444}, {77, 104}});
         }},
        {"instruction-back",
         [] {
             return std::make_shared<KavriOCRInstructionCardOverlay>(
                 SessionState::SHOW_BACK_OCR_INSTRUCTION, nullptr, nullptr, "cardBACK", "Back side",
                 "Now turn the card over.", "Ready", CardDesignInfo{{222, 140}, {670, 444}, {77, 86}});
         }},
        {"instruction-back-paper",
         [this] {
             return std::make_shared<KavriOCRInstructionCardOverlay>(
                 SessionState::SHOW_BACK_OCR_INSTRUCTION, nullptr, paperChosen(), "cardBACK", "Back side",
                 "Now turn the card over.", "Ready", CardDesignInfo{{222, 140}, {670, 444}, {77, 86}});
         }},
        {"instruction-security",
         [] {
             return std::make_shared<KavriSecurityInstructionCardOverlay>(
                 "security_feature_instruction", "Security features", "Tilt the card slowly.", "Start",
                 CardDesignInfo{{405, 260}, {670, 444}, {64, 125}});
         }},
    };
    // User-selected capture is the default, so the reading cards show the manual-capture texts.
    KavriTextService::shared().importTexts({{"kavri.platform.ocr.manual.instruction.frontside.title", "Front side"},
                                            {"kavri.platform.ocr.manual.instruction.frontside.message",
                                             "Place the front of your document in the frame and take a picture of it."},
                                            {"kavri.platform.ocr.manual.instruction.backside.title", "Back side"},
                                            {"kavri.platform.ocr.manual.instruction.backside.message",
                                             "Now turn your document over and take a picture of the back."}});
    for (const auto& profile : profiles) {
        for (const auto& card : cards) {
            SCOPED_TRACE(profile.name + " " + card.name);
            auto overlay = card.make();
            auto image = render(profile, *overlay, card.name);
            const auto hole = overlay->maskRect();
            // Only the back of a paper document gets a square hole, so only that card has its
            // width checked against its height, within 0.5.
            if (card.name == "instruction-back-paper") {
                EXPECT_NEAR(hole.width(), hole.height(), 0.5);
            }
            // Above the hole the mask darkens the camera; the bottom card is drawn opaque enough to read.
            EXPECT_GT(image->pixel(int(profile.size.width / 2), int(hole.minY() / 2)).alpha, 0);
            const auto bottom = overlay->bottomView->frame();
            // Probes 5 points inside the top edge of the bottom card. Alpha above 0.5 means the
            // card is more than half opaque there.
            EXPECT_GT(image->pixel(int(bottom.midX()), int(bottom.minY() + 5)).alpha, 0.5);
        }
    }
}

}  // namespace
}  // namespace kavri
