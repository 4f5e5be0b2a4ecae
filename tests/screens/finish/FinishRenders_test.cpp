#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "FinishFixture.hpp"
#include "ProfilePicture.hpp"
#include "platform/ui/Renderer.hpp"
#include "screens/finish/KavriFinishOverlay.hpp"
#include "screens/finish/KavriResultOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriStageInstructionsOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriUserDocumentInstructionOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriUserInstructionsOverlay.hpp"
#include "services/KavriStartDocumentComponentService.hpp"
#include "tests/support/OverlayScreen.hpp"

namespace kavri {
namespace {

using platform::DeviceProfile;

/// Writes screen-renders/<profile>/<name>.png below the working folder (the build folder) for a
/// person to look at, with English texts as a server would send them; checks only that each
/// picture was written.
class FinishRendersTest : public test::FinishTest {
protected:
    void SetUp() override {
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
    void write(const DeviceProfile& profile, const std::string& name,
               const std::shared_ptr<KavriOverlayView>& overlay) {
        test::OverlayScreen screen(overlay);
        advanceSeconds(2);  // the slide-up and the animations
        screen.window->layoutIfNeeded();
        test::writeGalleryPicture(*screen.window, "screen-renders", name, profile);
    }
};

TEST_F(FinishRendersTest, WritesTheEndOfSessionScreensAtEveryProfile) {
    for (const auto& profile : {DeviceProfile::small(), DeviceProfile::medium(), DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        token = "ID-7Q4F-2K9X";
        write(profile, "finish", std::make_shared<KavriFinishOverlay>(true, session()));
        // A redirect changes nothing on screen; a session without a token shows its caption alone.
        configureRedirect(true, "bankapp://identified");
        token.clear();
        write(profile, "finish_redirect_no_token", std::make_shared<KavriFinishOverlay>(true, session()));
        KavriSDK::shared().config().reset();

        write(profile, "sending_results",
              std::make_shared<KavriResultOverlay>(true, false, "Processing", true, session()));
        write(profile, "result_progress", std::make_shared<KavriResultProgressOverlay>());
        write(
            profile, "result_success",
            std::make_shared<KavriResultOverlay>(true, true, "Your identification was successful.", false, session()));
        write(
            profile, "result_failure",
            std::make_shared<KavriResultOverlay>(
                false, true, "Your identification could not be completed. Please try again later.", false, session()));
    }
}

TEST_F(FinishRendersTest, WritesTheOlderInstructionScreensAtEveryProfile) {
    KavriStartDocumentComponentService::typeOfDocument() = "utilityBill";
    KavriTextService::shared().importTexts(
        {{"kavri.platform.documentcapture.v2.utilityBill.initial", "Place your utility bill inside the frame"}});
    for (const auto& profile : {DeviceProfile::small(), DeviceProfile::medium(), DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        write(profile, "older_stage_instructions",
              std::make_shared<KavriStageInstructionsOverlay>(
                  std::vector<std::string>{"KAVRI_Confirmation"}, "Front side",
                  "Hold the front of your ID card inside the frame and keep it still.", "Start"));
        write(profile, "older_user_instructions",
              std::make_shared<KavriUserInstructionsOverlay>("Hold your phone still"));
        write(profile, "older_document_instruction", std::make_shared<KavriUserDocumentInstructionOverlay>(nullptr));
    }
    KavriStartDocumentComponentService::typeOfDocument().clear();
}

}  // namespace
}  // namespace kavri
