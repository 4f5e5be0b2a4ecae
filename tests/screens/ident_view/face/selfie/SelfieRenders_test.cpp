/*
 * Renders each selfie-flow screen at the small, medium and tall profiles over a mirrored synthetic
 * face, and writes one gallery picture per screen and profile. Every picture goes through draw.
 * draw builds a fresh window for the profile, shows the overlay against a service, lets one second
 * of clock pass and lays out before writing. The user-taken road needs a taken and delivered
 * picture before its preview and success screens. Each profile's loop ends with a reset of the
 * face-comparison service, so the next profile starts from the same state. Geometry probes check
 * the bottom cards against the safe area and the oval.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "EnglishTexts.hpp"
#include "ProfilePicture.hpp"
#include "SelfieScreens.hpp"
#include "platform/camera/SyntheticFaceScene.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Screen.hpp"
#include "screens/ident_view/face/older/KavriLivenessFaceMaskOverlay.hpp"
#include "screens/ident_view/face/older/KavriNewStageLivenessInstructionsOverlay.hpp"
#include "screens/ident_view/face/selfie/KavriFaceComparisonCompositeOverlay.hpp"
#include "screens/ident_view/face/selfie/KavriFaceMaskOverlay.hpp"
#include "screens/ident_view/face/selfie/KavriFrontalFaceComparisonCompositeOverlay.hpp"
#include "screens/ident_view/face/selfie/KavriSelfieInstructionCompositeOverlayView.hpp"
#include "screens/ident_view/face/selfie/KavriSelfiePreviewManualOverlayView.hpp"
#include "screens/ident_view/face/selfie/KavriSelfieSuccessCompositeOverlayView.hpp"
#include "screens/ident_view/face/selfie/KavriSelfieTakePictureManualOverlayView.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {
namespace {

/// Draws the selfie screens of both roads at the three screen profiles into
/// screen-renders/<profile>/ below the test's working folder, over the synthetic front camera
/// picture of a face, for a person to look at; probes that the cards stay in the safe area and
/// clear of the face oval.
class SelfieRendersTest : public test::SelfieScreensTest {
protected:
    // The style is reset and English texts loaded, so every rendered screen shows readable text in
    // the default look rather than keys or a style left by another test.
    void SetUp() override {
        SelfieScreensTest::SetUp();
        KavriStyle::reset();
        test::importEnglishTexts();
    }
    void TearDown() override {
        // The loops leave the screen at whichever profile they drew last, so the tall profile is
        // put back for any test run after this one.
        platform::Screen::main().setProfile(platform::DeviceProfile::tall());
        SelfieScreensTest::TearDown();
    }
    /// A window of the profile with the front camera's picture of a face, mirrored, filling it.
    void cameraWindow(const platform::DeviceProfile& profile) {
        // The profile is set first because the window made next takes its size and safe area from
        // the main screen.
        platform::Screen::main().setProfile(profile);
        window = platform::Window::make();
        // Frame 0 of the synthetic scene at the profile's exact pixel size, so every render of one
        // profile shows the same face.
        const cv::Mat bgr =
            platform::SyntheticFaceScene().renderFrame(0, cv::Size(int(profile.size.width), int(profile.size.height)));
        cv::Mat rgba;
        // The scene renders BGR while the image is built from RGBA bytes, so the channels are
        // reordered and an alpha channel is added.
        cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
        auto picture =
            std::make_shared<platform::ImageView>(platform::Image::fromRgba(rgba.cols, rgba.rows, rgba.data));
        picture->setFrame(window->bounds());
        // Mirrored as a front camera preview is shown; the preview test in the screens suite
        // expects the same transform on the kept picture.
        picture->setTransform(platform::AffineTransform::mirrored());
        window->addSubview(picture);
    }
    void draw(KavriOverlayView& overlay, const std::shared_ptr<KavriServiceBase>& service, const std::string& name,
              const platform::DeviceProfile& profile) {
        cameraWindow(profile);
        // The camera picture is put in the window before the overlay is shown, so the overlay lies
        // above it.
        show(overlay, service);
        advanceSeconds(1.0);  // slides and animations come to rest
        // Layout after the clock advance, so the frames written are the resting ones and not those
        // of a half-run slide.
        window->layoutIfNeeded();
        test::writeGalleryPicture(*window, "screen-renders", name, profile);
    }
    /// The card of a selfie screen lies below the face oval.
    void expectBelowOval(const platform::View& card, const KavriSelfieManualOverlay& screen) {
        // The card's bounds are taken into the window's space before they are compared with the
        // oval rect.
        const auto frame = card.convertRect(card.bounds(), window.get());
        const auto oval = screen.selfieFaceMaskView.lock()->maskRect();
        // The card may reach into the lowest quarter of the oval, with half a point allowed for
        // rounding. Example: an oval from 100 to 440, 340 tall, gives a limit of 440 - 85 = 355. A
        // card top at 354.6 passes (355.1); one at 354.4 fails.
        EXPECT_GE(frame.minY() + 0.5, oval.maxY() - oval.height() / 4) << "the card covers the face";
    }
};

TEST_F(SelfieRendersTest, UserTakenRoadAtEveryProfile) {
    setSelectByUser(true);
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        instructions->start(SessionState::SHOW_FACE_COMPARISON_INSTRUCTION);
        auto instruction = std::make_shared<KavriSelfieInstructionCompositeOverlayView>();
        draw(*instruction, instructions, "selfie-manual-instruction", profile);
        hide(*instruction);

        startFrontal();
        auto capture = std::make_shared<KavriFrontalFaceComparisonCompositeOverlay>(faceComparison);
        draw(*capture, faceComparison, "selfie-manual-capture", profile);
        // On this road the frontal composite's first child is the take-picture screen, whose
        // bottom card the probes measure.
        auto takePicture =
            std::dynamic_pointer_cast<KavriSelfieTakePictureManualOverlayView>(capture->children().front());
        test::expectInSafeArea(*window, *takePicture->selfieBottomView, profile);
        expectBelowOval(*takePicture->selfieBottomView, *takePicture);
        hide(*capture);

        // A taken and delivered frame gives the preview a picture to show; false shows it without
        // its busy indicator.
        faceComparison->takePicture();
        deliverFrame();
        auto preview = std::make_shared<KavriSelfiePreviewManualOverlayView>(faceComparison, false);
        draw(*preview, faceComparison, "selfie-manual-preview", profile);
        test::expectInSafeArea(*window, *preview->selfieBottomView, profile);
        expectBelowOval(*preview->selfieBottomView, *preview);
        hide(*preview);

        auto success = std::make_shared<KavriSelfieSuccessCompositeOverlayView>(faceComparison);
        draw(*success, faceComparison, "selfie-manual-success", profile);
        hide(*success);
        // Reset and a drained queue, so the next profile starts capture from a fresh service.
        faceComparison->reset();
        runUntilIdle();
    }
}

TEST_F(SelfieRendersTest, AutomaticRoadAtEveryProfile) {
    // The automatic road shows the scanning face oval in place of the capture and preview screens.
    setSelectByUser(false);
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        instructions->start(SessionState::SHOW_FACE_COMPARISON_INSTRUCTION);
        auto instruction = std::make_shared<KavriSelfieInstructionCompositeOverlayView>();
        draw(*instruction, instructions, "selfie-instruction", profile);
        hide(*instruction);

        auto scanning = std::make_shared<KavriFrontalFaceComparisonCompositeOverlay>(faceComparison);
        draw(*scanning, faceComparison, "selfie-face-oval-scanning", profile);
        // The scanning card is the instructions view of the face-mask overlay that the frontal
        // composite holds first on this road.
        auto card =
            std::dynamic_pointer_cast<KavriFaceMaskOverlay>(scanning->children().front())->instructionsView.lock();
        test::expectInSafeArea(*window, *card, profile);
        hide(*scanning);

        auto success = std::make_shared<KavriSelfieSuccessCompositeOverlayView>(faceComparison);
        draw(*success, faceComparison, "selfie-face-oval-success", profile);
        hide(*success);
    }
}

TEST_F(SelfieRendersTest, EarlierFaceScreensAtEveryProfile) {
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        for (const bool isLeft : {true, false}) {
            auto turn = std::make_shared<KavriLivenessFaceMaskOverlay>(isLeft, "KAVRI_User_Oval", std::nullopt,
                                                                       "Turn your head slowly", false, true);
            draw(*turn, faceComparison, std::string("older-liveness-face-mask-") + (isLeft ? "left" : "right"),
                 profile);
            test::expectInSafeArea(*window, *turn->instructionsView.lock(), profile);
            hide(*turn);
        }
        instructions->start(SessionState::SHOW_LIVENESS_INSTRUCTION);
        auto stage = std::make_shared<KavriNewStageLivenessInstructionsOverlay>();
        draw(*stage, instructions, "older-liveness-instruction", profile);
        hide(*stage);

        // The older comparison screen needs the user-taken flag and a delivered picture. They are
        // set up after the liveness screens, and the reset at the loop's end clears the picture
        // for the next profile.
        setSelectByUser(true);
        startFrontal();
        faceComparison->takePicture();
        deliverFrame();
        auto review = std::make_shared<KavriFaceComparisonCompositeOverlay>(faceComparison);
        draw(*review, faceComparison, "older-face-comparison-review", profile);
        hide(*review);
        faceComparison->reset();
        runUntilIdle();
    }
}

}  // namespace
}  // namespace kavri
