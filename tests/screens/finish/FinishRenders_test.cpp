/*
 * Renders the end-of-session and older instruction overlays at the small, medium and tall device
 * profiles and saves each picture to a gallery folder. It then probes the pictures for the texts,
 * buttons and animations a viewer would check. SetUp loads English server texts so keys resolve to
 * readable captions. write() puts an overlay on a fresh screen, lets its animations run, then
 * saves and keeps the picture. Every probe after a write reads that overlay until the next write
 * replaces it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "FinishFixture.hpp"
#include "PictureProbes.hpp"
#include "ProfilePicture.hpp"
#include "platform/ui/Renderer.hpp"
#include "screens/finish/KavriFinishOverlay.hpp"
#include "screens/finish/KavriResultOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriStageInstructionsOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriUserDocumentInstructionOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriUserInstructionsOverlay.hpp"
#include "services/KavriStartDocumentComponentService.hpp"
#include "tests/support/OverlayScreen.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {
namespace {

using platform::DeviceProfile;

using Role = KavriStyle::Color;

/// Writes screen-renders/<profile>/<name>.png below the working folder (the build folder) for a
/// person to look at, with English texts as a server would send them, and checks in each picture
/// what that person looks for: the texts, the button in its colour, the check mark.
class FinishRendersTest : public test::FinishTest {
protected:
    void SetUp() override {
        // Runs the fixture's setup first, which resets the application, the review controller, the
        // configuration and analytics before the texts are loaded.
        FinishTest::SetUp();
        KavriTextService::shared().importTexts({
            {"kavri.platform.finished.v3.title", "Identification complete"},
            {"kavri.platform.finished.v3.message", "Thank you. Your identity has been verified successfully."},
            {"kavri.platform.finished.v3.ident.id", "Your reference number"},
            {"kavri.platform.finished.v3.finishButton", "Finish"},
            {"kavri.platform.sendingResults.header", "Sending your results"},
            {"kavri.platform.FinishIdent.sendingResult",
             "Please wait while we send your data. This may take a moment."},
        });
    }
    /// Shows the overlay on a window of the profile, writes its picture and keeps it on screen
    /// for the probes.
    void write(const DeviceProfile& profile, const std::string& name,
               const std::shared_ptr<KavriOverlayView>& overlay) {
        // Assigning a new screen releases the previous one, so only one overlay is on screen at a
        // time.
        shown = std::make_unique<test::OverlayScreen>(overlay);
        advanceSeconds(2);  // the slide-up and the animations
        // Layout is forced before the capture so the frames the probes look up match the saved
        // picture.
        shown->window->layoutIfNeeded();
        test::writeGalleryPicture(*shown->window, "screen-renders", name, profile);
        // Kept so several probes can read the same capture without rendering again.
        picture = test::pictureOf(*shown->window);
    }
    void expectTextsSeen(const DeviceProfile& profile, std::initializer_list<std::string> texts) {
        test::expectTextsSeen(*shown->window, texts, profile);
    }
    void expectButtonSeen(const DeviceProfile& profile, const platform::View& button, Role fill) {
        test::expectButtonSeen(*shown->window, *picture, button, KavriStyle::color(fill), profile);
    }
    /// Share of `view`'s place that is drawn over the white page.
    double drawnOverThePage(const platform::View& view) const {
        // Measures against white, so a view drawn in white on the page counts as not drawn.
        return test::drawnShare(*picture, test::frameOn(*shown->window, view), platform::Color::whiteColor());
    }

    std::unique_ptr<test::OverlayScreen> shown;
    std::shared_ptr<platform::Image> picture;
};

// At each profile, shows the finish screen with a token, then with a redirect and no token, then
// the sending and progress faces, then the success and failure results.
TEST_F(FinishRendersTest, WritesTheEndOfSessionScreensAtEveryProfile) {
    for (const auto& profile : {DeviceProfile::small(), DeviceProfile::medium(), DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        // Set again at the start of each profile because the redirect step below clears it.
        token = "ID-7Q4F-2K9X";
        auto finish = std::make_shared<KavriFinishOverlay>(true, session());
        write(profile, "finish", finish);
        expectTextsSeen(profile, {"Identification complete", "Thank you. Your identity has been verified successfully.",
                                  "Your reference number", "ID-7Q4F-2K9X"});
        expectButtonSeen(profile, *finish->buttonClose.lock(), Role::Primary_Button);
        ASSERT_TRUE(finish->checkmarkAnimation());
        test::expectSeenInSafeArea(*shown->window, *finish->checkmarkAnimation(), profile);
        // 0.15 is a share of the animation's frame, so a blank or barely drawn check mark fails.
        EXPECT_GT(drawnOverThePage(*finish->checkmarkAnimation()), 0.15) << "the check mark is drawn";

        // A redirect changes nothing on screen; a session without a token shows its caption alone.
        configureRedirect(true, "bankapp://identified");
        token.clear();
        write(profile, "finish_redirect_no_token", std::make_shared<KavriFinishOverlay>(true, session()));
        expectTextsSeen(profile, {"Identification complete", "Your reference number", "Finish"});
        test::expectTextNotSeen(*shown->window, "ID-7Q4F-2K9X");
        // Resets the configuration so the redirect does not carry into the next overlays or the
        // next profile.
        KavriSDK::shared().config().reset();

        // While results are sent: the progress face alone, its animation turning, no button.
        auto sending = std::make_shared<KavriResultOverlay>(true, false, "Processing", true, session());
        write(profile, "sending_results", sending);
        expectTextsSeen(profile,
                        {"Sending your results", "Please wait while we send your data. This may take a moment."});
        // "Processing" is passed to the overlay, but only the sending texts appear on this face.
        test::expectTextNotSeen(*shown->window, "Processing");
        EXPECT_FALSE(platform::UiTestDriver::isVisible(*sending->buttonOk.lock()));
        test::expectSeenInSafeArea(*shown->window, *sending->imageProgress.lock(), profile);
        EXPECT_GT(drawnOverThePage(*sending->imageProgress.lock()), 0.05) << "the loading animation is drawn";

        // Expected to show the same sending texts as the result overlay in its sending state.
        auto progress = std::make_shared<KavriResultProgressOverlay>();
        write(profile, "result_progress", progress);
        expectTextsSeen(profile,
                        {"Sending your results", "Please wait while we send your data. This may take a moment."});
        EXPECT_GT(drawnOverThePage(*progress->imageProgress.lock()), 0.05) << "the loading animation is drawn";

        // The result face: its text and the OK button in the primary colour of the theme.
        for (const auto& [name, result, text] :
             {std::tuple{"result_success", true, "Your identification was successful."},
              std::tuple{"result_failure", false,
                         "Your identification could not be completed. Please try again later."}}) {
            SCOPED_TRACE(name);
            // Each result gets a fresh overlay, so the sending caption from the earlier writes
            // must not appear.
            auto ended = std::make_shared<KavriResultOverlay>(result, true, text, false, session());
            write(profile, name, ended);
            expectTextsSeen(profile, {text});
            test::expectTextNotSeen(*shown->window, "Sending your results");
            expectButtonSeen(profile, *ended->buttonOk.lock(), Role::Primary);
        }
    }
}

TEST_F(FinishRendersTest, WritesTheOlderInstructionScreensAtEveryProfile) {
    // typeOfDocument is process-wide, and the text key loaded below contains that type. It is set
    // before the loop and cleared at the end so no later test sees it.
    KavriStartDocumentComponentService::typeOfDocument() = "utilityBill";
    KavriTextService::shared().importTexts(
        {{"kavri.platform.documentcapture.v2.utilityBill.initial", "Place your utility bill inside the frame"}});
    for (const auto& profile : {DeviceProfile::small(), DeviceProfile::medium(), DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        auto stage = std::make_shared<KavriStageInstructionsOverlay>(
            std::vector<std::string>{"KAVRI_Confirmation"}, "Front side",
            "Hold the front of your ID card inside the frame and keep it still.", "Start");
        write(profile, "older_stage_instructions", stage);
        expectTextsSeen(profile, {"Front side", "Hold the front of your ID card inside the frame and keep it still."});
        expectButtonSeen(profile, *stage->buttonStart.lock(), Role::Primary_Button);
        // The white card stands out of the page behind it and holds the image.
        const auto card = test::frameOn(*shown->window, *stage->contentView.lock());
        // Samples a point four units inside the card's left edge at mid height, where the white
        // card should show rather than the page.
        test::expectColourAt(*picture, {card.minX() + 4, card.midY()}, platform::Color::whiteColor());
        EXPECT_GT(drawnOverThePage(*stage->imageView.lock()), 0.3) << "the image is drawn";

        write(profile, "older_user_instructions",
              std::make_shared<KavriUserInstructionsOverlay>("Hold your phone still"));
        expectTextsSeen(profile, {"Hold your phone still"});

        // Built with nullptr; its caption comes from the utility bill text imported above.
        write(profile, "older_document_instruction", std::make_shared<KavriUserDocumentInstructionOverlay>(nullptr));
        expectTextsSeen(profile, {"Place your utility bill inside the frame"});
    }
    KavriStartDocumentComponentService::typeOfDocument().clear();
}

}  // namespace
}  // namespace kavri
