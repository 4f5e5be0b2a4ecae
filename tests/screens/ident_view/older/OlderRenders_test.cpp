#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "EnglishTexts.hpp"
#include "OlderScreens.hpp"
#include "ProfilePicture.hpp"
#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "screens/ident_view/older/KavriNewOCRUserInstructionsOverlay.hpp"
#include "screens/ident_view/older/KavriNewSecurityUserInstructionsOverlay.hpp"
#include "screens/ident_view/older/KavriOCRInstructionsOverlay.hpp"
#include "screens/ident_view/older/KavriSecurityHeaderInstrucitonOverlay.hpp"
#include "screens/ident_view/older/KavriSecurityProcessingOverlay.hpp"
#include "tests/support/ReadingStep.hpp"

namespace kavri {
namespace {

/// Draws the older reading and security-feature screens in their main states at the three phone
/// profiles into screen-renders/<profile>/ below the working folder, over a synthetic camera frame
/// where the screen shows the camera, for a person to look at; checks that the banners and the
/// header stay on screen and apart.
class OlderRendersTest : public test::OlderScreensTest {
protected:
    /// A window of the current profile with the camera picture filling it.
    void cameraWindow() {
        window = platform::Window::make();
        auto picture = test::cameraPicture(window->bounds());
        window->addSubview(picture);
    }
    void picture(const std::string& name, const platform::DeviceProfile& profile) {
        window->layoutIfNeeded();
        test::writeGalleryPicture(*window, "screen-renders", name, profile);
    }
    platform::Rect inWindow(const platform::View& view) const { return view.convertRect(view.bounds(), window.get()); }
    /// The view lies inside the window's safe area.
    void expectOnScreen(const platform::View& view) const {
        const auto frame = inWindow(view);
        const auto insets = window->safeAreaInsets();
        EXPECT_GE(frame.minX(), 0);
        EXPECT_LE(frame.maxX(), window->bounds().width());
        EXPECT_GE(frame.minY(), insets.top);
        EXPECT_LE(frame.maxY(), window->bounds().height() - insets.bottom);
        EXPECT_GT(frame.height(), 0);
    }

    /// Texts of the length the server sends.
    const nlohmann::json texts = {
        {"kavri.platform.securityfeature.v3.header.initial", "Hold the front of your document in the frame"},
        {"kavri.platform.securityfeature.v3.header.startTilting", "Tilt the document slowly towards you"},
        {"kavri.platform.securityfeature.v3.header.continuouslyTilting", "Keep tilting it back and forth"},
        {"kavri.platform.securityfeature.v3.header.keepTilting", "Almost done, keep tilting"},
        {"kavri.platform.securityfeature.v3.message", "Checking the security features"},
        {"kavri.platform.tick.success", "Done"},
        {"kavri.platform.securityfeature.analysis.header", "Analysing the security features"},
        {"kavri.platform.securityfeature.analysis.bodytext",
         "This takes a few seconds. Please keep the app open while we check your document."},
        {"kavri.platform.ocr2.v2.instruction.frontside.header", "Second document"},
        {"kavri.platform.ocr2.v2.instruction.frontside.action", "Scan the front side"},
        {"kavri.platform.ocr2.v2.instruction.frontside.message",
         "Place the front of your second document in the frame and hold it still until it is read."}};
};

TEST_F(OlderRendersTest, EveryScreenInItsMainStatesAtEveryProfile) {
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        test::importEnglishTexts();
        KavriTextService::shared().importTexts(texts);

        // The reading banner over the camera.
        cameraWindow();
        auto reading = std::make_shared<KavriNewOCRUserInstructionsOverlay>(ocr, "Hold your document inside the frame",
                                                                            "Reading your document", "Document read",
                                                                            [tracker = tracker] { return tracker; });
        show(*reading, ocr);
        expectOnScreen(*reading->instructionsView.lock());
        picture("older-reading-banner-highlighted", profile);
        tracker->deliver(true);
        runUntilIdle();
        picture("older-reading-banner-processing", profile);
        ocr->changeOwnStateTo(ServiceState::SUCCESS);
        advanceSeconds(0.8);  // the check mark draws itself before the banner leaves
        expectOnScreen(*reading->instructionsView.lock());
        picture("older-reading-banner-success", profile);
        hide(*reading);
        ocr->changeOwnStateTo(ServiceState::STOPPED);

        // The reading stage for a second document (it covers the camera).
        cameraWindow();
        test::readDocument(*ocr, 1);
        auto stage = std::make_shared<KavriOCRInstructionsOverlay>(
            SessionState::SHOW_FRONT_OCR_INSTRUCTION, ocr, std::vector<std::string>{"cardFRONT"}, "Front side",
            "Scan the front", "Hold it still", "Start", true, false, true, nullptr);
        show(*stage, nullptr);
        advanceSeconds(1.0);  // the illustration starts from an empty frame
        picture("older-reading-stage-second-document", profile);
        hide(*stage);

        // The security header and banner over the camera.
        cameraWindow();
        security->setCountdownInterval(3);
        auto header = std::make_shared<KavriSecurityHeaderInstrucitonOverlay>();
        auto banner = std::make_shared<KavriNewSecurityUserInstructionsOverlay>(
            security, header, [tracker = tracker] { return tracker; });
        auto screen =
            std::make_shared<KavriCompositeOverlay>(std::vector<std::shared_ptr<KavriOverlayView>>{header, banner});
        show(*screen, security);
        const auto title = inWindow(*header->titleView.lock());
        const auto card = inWindow(*banner->instructionsView.lock());
        expectOnScreen(*header->titleView.lock());
        expectOnScreen(*banner->instructionsView.lock());
        picture("older-security-initial", profile);
        tracker->deliver(true);
        runUntilIdle();
        advanceSeconds(1.5);
        const auto picture1 = inWindow(*header->lottieImageView);
        EXPECT_TRUE(title.maxY() <= card.minY() || card.maxY() <= title.minY()) << "the title and the banner apart";
        EXPECT_TRUE(picture1.maxY() <= card.minY() || card.maxY() <= picture1.minY())
            << "the animation and the banner apart";
        picture("older-security-tilting", profile);
        tracker->deliver(false);
        runUntilIdle();
        picture("older-security-lost", profile);
        hide(*screen);
        security->onCountDownimerFinished();

        // The analysis screen (it covers the camera).
        cameraWindow();
        auto processing = std::make_shared<KavriSecurityProcessingOverlay>(security);
        show(*processing, security);
        advanceSeconds(0.5);
        picture("older-security-analysing", profile);
        security->changeOwnStateTo(ServiceState::SUCCESS);
        advanceSeconds(0.9);  // the check mark draws itself, and the screen stays a second
        EXPECT_FALSE(processing->lottieCheckMarkView->isHidden());
        EXPECT_EQ(processing->lottieCheckMarkView->frame(), processing->checkmark.lock()->frame());
        picture("older-security-analysed", profile);
        hide(*processing);
        security->changeOwnStateTo(ServiceState::STOPPED);
    }
}

}  // namespace
}  // namespace kavri
