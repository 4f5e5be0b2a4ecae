/*
 * Builds the security-feature composite overlay on the service chain, with no tracker, and shows
 * it over a camera picture in a window. It then steps the test clock through the hint cycle and
 * the countdown, saving four pictures for each of the three device profiles. The first and second
 * hint states also pass one layout check: the bottom card stays inside the window width and above
 * the bottom safe inset, and the hint bubble stays inside the width, centred on the frame hole and
 * above the card. Services, screen and window are created anew in each pass and torn down at its
 * end.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "FakeCaptureService.hpp"
#include "OverlayShowing.hpp"
#include "ProfilePicture.hpp"
#include "RecordingSender.hpp"
#include "platform/ui/Animator.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/security/KavriSecurityCompositeOverlay.hpp"
#include "services/KavriClassificationService.hpp"
#include "services/KavriSecurityService.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/system/KavriDataCenter.hpp"
#include "tests/support/ViewsFixture.hpp"

namespace kavri {
namespace {

/// Draws the security-feature screen over a synthetic camera frame in each of its states at the
/// three phone profiles into capture-renders/<profile>/ below the working folder, for a person
/// to look at, and checks that its parts stay on screen and apart.
class SecurityFeatureRendersTest : public test::ViewsTest {
protected:
    /// The camera picture filling the window, as the preview shows it under the overlays.
    static std::shared_ptr<platform::ImageView> cameraBehind(const platform::Rect& bounds) {
        return test::cameraPicture(bounds);
    }
    /// Texts of the length the server sends, so the pictures show real line breaks.
    const nlohmann::json texts = {
        {"kavri.platform.securityfeature.v5.header.step1", "Tilt the card slowly towards you"},
        {"kavri.platform.securityfeature.v5.header.step2", "Now tilt it away from you"},
        {"kavri.platform.securityfeature.v5.title.step1", "Check the hologram"},
        {"kavri.platform.securityfeature.v5.title.step2", "Keep tilting"},
        {"kavri.platform.securityfeature.v5.message.step1",
         "Hold the front of your document in the frame and tilt it until the hologram shines."},
        {"kavri.platform.securityfeature.v5.message.step2",
         "Keep the whole document inside the frame while you tilt it the other way."}};

    // Converts the view's own bounds into window coordinates, so views nested at different depths
    // can be compared with the window's bounds and with each other.
    static platform::Rect inWindow(const platform::View& view, platform::Window& window) {
        return view.convertRect(view.bounds(), &window);
    }
};

TEST_F(SecurityFeatureRendersTest, EveryStateAtEveryProfile) {
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        // Imported in every pass, after useProfile and before the screen is created.
        KavriTextService::shared().importTexts(texts);
        auto sender = std::make_shared<test::RecordingSender>();
        auto camera = std::make_shared<test::FakeCaptureService>();
        auto dataCenter = std::make_shared<KavriDataCenter>();
        auto segmentation = std::make_shared<KavriSegmentationService>(sender, dataCenter, camera);
        auto classification = std::make_shared<KavriClassificationService>(sender, segmentation, camera);
        // The service gets no tracker and the screen's tracker factory returns an empty pointer,
        // so only the timers drive the states pictured here.
        auto security =
            std::make_shared<KavriSecurityService>(sender, dataCenter, segmentation, classification, camera, nullptr);
        auto screen = std::make_shared<KavriSecurityCompositeOverlay>(
            security, [] { return std::shared_ptr<KavriTrackingServiceProtocol>(); }, [camera] { return camera; });
        auto window = platform::Window::make();
        // The camera picture is added before the overlay's root, so it lies beneath the overlay in
        // the window's subview order.
        window->addSubview(cameraBehind(window->bounds()));
        auto root = screen->createView(window->bounds());
        window->addSubview(root);
        root->layoutIfNeeded();
        // A 30 s countdown started just before onShow makes the bar read 15 / 30 = 0.5 at the 15 s
        // mark checked below.
        security->setCountdownInterval(30);
        security->startCountingDownTimer();
        screen->onShow(security);
        window->layoutIfNeeded();

        // Reads frames afresh on each call, so it is run only right after a layoutIfNeeded. The
        // bubble's vertical centre may differ from the hole's by at most half a point.
        auto check = [&] {
            const auto bounds = window->bounds();
            const auto insets = window->safeAreaInsets();
            const auto card = inWindow(*screen->infoBottomOverlay->bottomView, *window);
            EXPECT_GE(card.minX(), 0);
            EXPECT_LE(card.maxX(), bounds.width());
            EXPECT_LE(card.maxY(), bounds.height() - insets.bottom);
            const auto hole = screen->trackingFrameOverlay->maskRect();
            const auto bubble = inWindow(*screen->trackingFrameOverlay->bubbleView, *window);
            EXPECT_GE(bubble.minX(), 0);
            EXPECT_LE(bubble.maxX(), bounds.width());
            EXPECT_NEAR(bubble.midY(), hole.midY(), 0.5);
            EXPECT_LE(bubble.maxY(), card.minY()) << "the bubble stays clear of the bottom card";
        };

        window->layoutIfNeeded();
        check();
        // t = 0: the first hint, with a fully opaque bubble.
        test::writeGalleryPicture(*window, "capture-renders", "security-feature-hint0", profile);

        // Half-way through the fade: the headless animator applies the end value at once, so the
        // picture sets the bubble to the fade's middle itself.
        advanceSeconds(3.25);
        window->layoutIfNeeded();
        // 3.25 s is a quarter second into the 0.5 s fade that begins at 3.0 s, the middle of the
        // fade.
        platform::Animator::shared().performWithoutAnimation(
            [&] { screen->trackingFrameOverlay->bubbleView->setAlpha(0.5); });
        test::writeGalleryPicture(*window, "capture-renders", "security-feature-fading", profile);

        // Each delta is written as the difference of two absolute times, so the total reaches
        // exactly 7.0 s, when the second hint replaces the first.
        advanceSeconds(7.0 - 3.25);
        window->layoutIfNeeded();
        check();
        test::writeGalleryPicture(*window, "capture-renders", "security-feature-hint1", profile);

        // Total 15 s, half of the 30 s countdown, so the bar must be at 0.5.
        advanceSeconds(15.0 - 7.0);
        window->layoutIfNeeded();
        EXPECT_NEAR(screen->infoBottomOverlay->bottomView->progressBarView->progress(), 0.5, 1e-6);
        test::writeGalleryPicture(*window, "capture-renders", "security-feature-progress-half", profile);

        // The root leaves the window before cleanup, and the service is stopped last, before the
        // next profile builds its own chain.
        root->removeFromSuperview();
        screen->cleanup();
        security->stop();
    }
}

}  // namespace
}  // namespace kavri
