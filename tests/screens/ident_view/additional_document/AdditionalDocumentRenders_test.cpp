/*
 * Draws the four additional-document screens (instruction, capture, preview and success) for each
 * of three device profiles and two document types. Each picture goes to the gallery, and the test
 * then checks pixels of that same picture. The draw step holds everything together: it shows an
 * overlay for a service, lets simulated time run, lays the window out, saves the gallery picture
 * and keeps a snapshot in the picture field. The button and corner checks read that snapshot, so
 * they must come after a draw. SetUp imports the English texts the pictures show, and TearDown
 * sets the main screen back to the tall profile so no profile from this test reaches the next one.
 */
#include <gtest/gtest.h>

#include "AdditionalDocumentScreensFixture.hpp"
#include "PictureProbes.hpp"
#include "ProfilePicture.hpp"
#include "platform/ui/Screen.hpp"
#include "screens/ident_view/additional_document/KavriCaptureAdditionalDocumentViewOverlay.hpp"
#include "screens/ident_view/additional_document/KavriInstructionAdditionalDocumentViewOverlay.hpp"
#include "screens/ident_view/additional_document/KavriPreviewAdditionalDocumentViewOverlay.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {
namespace {

using Role = KavriStyle::Color;

/// Draws the additional-document screens at the three screen profiles into
/// screen-renders/<profile>/ below the test's working folder, over the synthetic camera picture
/// where the screen shows the camera, for a person to look at, and checks in each picture what
/// that person looks for: the document's animation or the camera or the photo in the card's
/// hole, the texts and the hint, the buttons in the safe area in their colours, and on success
/// the lit corners and the check mark.
class AdditionalDocumentRendersTest : public test::AdditionalDocumentScreensTest {
protected:
    void SetUp() override {
        AdditionalDocumentScreensTest::SetUp();
        // Resetting the style first means every colour role the checks look up comes from the
        // reset style.
        KavriStyle::reset();
        // Only the utility bill gets capture texts here; the driving licence has just its
        // instruction message, so its capture screen shows the composed keys, which the test
        // expects. The preview and success texts are shared by both types.
        KavriTextService::shared().importTexts(
            {{"kavri.platform.documentcapture.v2.utilityBill.instruction.message",
              "Have a utility bill of the last three months at hand."},
             {"kavri.platform.documentcapture.v2.driversLicense.instruction.message",
              "Have your driving licence at hand."},
             {"kavri.platform.documentcapture.v2.instruction.startButton", "Start"},
             {"kavri.platform.documentcapture.v2.utilityBill.capture.message", "Place the bill inside the frame."},
             {"kavri.platform.documentcapture.v2.utilityBill.capture.hint", "Avoid glare"},
             {"kavri.platform.documentcapture.v2.preview.message", "Is the whole bill readable?"},
             {"kavri.platform.documentcapture.v2.preview.continueButton", "Continue"},
             {"kavri.platform.documentcapture.v2.preview.redoButton", "Take again"},
             {"kavri.platform.documentcapture.v2.success.message", "Thank you"}});
    }
    void TearDown() override {
        platform::Screen::main().setProfile(platform::DeviceProfile::tall());
        AdditionalDocumentScreensTest::TearDown();
    }
    // settling is the number of seconds of simulated time run after showing, so animations reach a
    // frame worth drawing; the default 0 draws the first state. The gallery picture is written
    // before the snapshot is taken, and each call replaces picture.
    void draw(KavriOverlayView& overlay, const std::shared_ptr<KavriServiceBase>& service, const std::string& name,
              const platform::DeviceProfile& profile, double settling = 0) {
        show(overlay, service);
        advanceSeconds(settling);
        window->layoutIfNeeded();
        test::writeGalleryPicture(*window, "screen-renders", name, profile);
        picture = test::pictureOf(*window);
    }
    // Resolves the role to a colour through KavriStyle and checks the button in the latest
    // snapshot.
    void expectButtonSeen(const platform::View& button, Role fill, const platform::DeviceProfile& profile) {
        test::expectButtonSeen(*window, *picture, button, KavriStyle::color(fill), profile);
    }
    /// The colour of each corner mark of the card, at the middle of its side leg.
    std::vector<platform::Color> cornerColours(const KavriTransparentCardView& card) const {
        // The hole is measured in the window, the same space as the snapshot's pixels.
        const auto hole = test::holeOn(*window, card);
        // This is the middle of the vertical leg of each top mark: below the hole's top edge by
        // the corner radius plus half the leg. For a hole starting at y 100 with radius 10 and
        // legs of 40, it samples at y 130; the bottom row mirrors this up from the hole's bottom
        // edge.
        const double top = hole.minY() + card.radius + card.verticalCornerLength / 2;
        const double bottom = hole.maxY() - card.radius - card.verticalCornerLength / 2;
        std::vector<platform::Color> colours;
        // The order is top-left, top-right, bottom-left, bottom-right; x sits on the hole's left
        // or right edge, where the leg is drawn.
        for (const auto& [x, y] : {std::pair{hole.minX(), top}, std::pair{hole.maxX(), top},
                                   std::pair{hole.minX(), bottom}, std::pair{hole.maxX(), bottom}}) {
            // Coordinates are truncated to whole pixels, so a fractional edge reads the pixel to
            // its left or above it.
            colours.push_back(picture->pixel(int(x), int(y)));
        }
        return colours;
    }
    void expectCornersLit(const KavriBaseMaskView& mask, bool lit) {
        // A reference dynamic_cast throws std::bad_cast when the mask is not a transparent card
        // view, so the test stops instead of reading card fields.
        const auto& card = dynamic_cast<const KavriTransparentCardView&>(mask);
        for (const auto& colour : cornerColours(card)) {
            // Each channel of all four samples must be within 0.05 of the lit or the normal corner
            // colour; alpha is not compared.
            const auto& expected = lit ? card.highlightedCornerColor : card.normalCornerColor;
            EXPECT_NEAR(colour.red, expected.red, 0.05);
            EXPECT_NEAR(colour.green, expected.green, 0.05);
            EXPECT_NEAR(colour.blue, expected.blue, 0.05);
        }
    }

    // Snapshot of the window from the latest draw; it stays null until the first draw.
    std::shared_ptr<platform::Image> picture;
};

// Each profile and each type runs the four screens in order, and each screen is hidden before the
// next one is built.
TEST_F(AdditionalDocumentRendersTest, InstructionCaptureAndPreviewOfAUtilityBillAndADrivingLicence) {
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        for (const std::string type : {"utilityBill", "driversLicense"}) {
            SCOPED_TRACE(type);
            // Only the utility bill has capture texts, so this flag picks between the imported
            // text and the composed key.
            const bool bill = type == "utilityBill";
            openComponent(type);
            cameraWindow(profile);
            // The instruction service is started in its instruction state before the overlay is
            // shown for it.
            instructions->start(SessionState::SHOW_DOCUMENT_INSTRUCTION);
            auto instruction = std::make_shared<KavriInstructionAdditionalDocumentViewOverlay>(start);
            draw(*instruction, instructions, "additional-document-instruction-" + type, profile,
                 1.5);  // the animation plays on
            expectInSafeArea(*instruction->bottomView, profile);
            test::expectTextSeen(
                *window,
                bill ? "Have a utility bill of the last three months at hand." : "Have your driving licence at hand.",
                profile);
            expectButtonSeen(*instruction->bottomView->continueButton, Role::Primary_Button, profile);
            // The animation of the document is drawn inside the card's hole, where the mask
            // draws nothing.
            ASSERT_TRUE(instruction->introImageView);
            EXPECT_TRUE(platform::UiTestDriver::isVisible(*instruction->introImageView));
            // The hole is measured on the overlay's own view, and the picture is taken of that
            // view alone, so the camera picture under the window cannot count as drawing. More
            // than a fifth of the hole must differ from clear.
            const auto hole = test::holeOn(*instruction->view, *instruction->maskView.lock());
            EXPECT_GT(test::drawnShare(*test::pictureOf(*instruction->view), hole, platform::Color::clear()), 0.2)
                << "the document's animation is drawn";
            hide(*instruction);

            startCaptureWithFrame();
            cameraWindow(profile);
            auto capturing = std::make_shared<KavriCaptureAdditionalDocumentViewOverlay>(start, capture);
            draw(*capturing, capture, "additional-document-capture-" + type, profile);
            // The capture screen must show the camera through its hole; the preview below must
            // not.
            EXPECT_TRUE(test::showsTheCameraInTheHole(*capturing, *capturing->maskView.lock()));
            expectInSafeArea(*capturing->bottomView, profile);
            // This is the composed key prefix; for the driving licence the expected texts are this
            // prefix plus the capture suffixes, because no text was imported for them.
            const std::string key = "kavri.platform.documentcapture.v2." + type;
            test::expectTextSeen(*window, bill ? "Place the bill inside the frame." : key + ".capture.message",
                                 profile);
            test::expectTextSeen(*window, bill ? "Avoid glare" : key + ".capture.hint", profile);
            const auto& shutter = *capturing->bottomView->captureButton;
            test::expectSeenInSafeArea(*window, shutter, profile);
            // The shutter counts as drawn when more than a fifth of its frame is within 0.15 of
            // the primary colour.
            EXPECT_GT(
                test::shareOfColour(*picture, test::frameOn(*window, shutter), KavriStyle::color(Role::Primary), 0.15),
                0.2)
                << "the capture button is drawn";
            hide(*capturing);

            // previewPhoto gives the capture service its photo before the preview overlay is built
            // over it.
            capture->previewPhoto();
            cameraWindow(profile);
            auto preview = std::make_shared<KavriPreviewAdditionalDocumentViewOverlay>(start, capture);
            draw(*preview, capture, "additional-document-preview-" + type, profile);
            EXPECT_FALSE(test::showsTheCameraInTheHole(*preview, *preview->maskView.lock())) << "the photo is shown";
            expectInSafeArea(*preview->bottomView, profile);
            test::expectTextsSeen(*window, {"Is the whole bill readable?", "Continue", "Take again"}, profile);
            expectButtonSeen(*preview->bottomView->continueButton, Role::Primary_Button, profile);
            // On the preview the corner marks must still be in their normal colour; only the
            // success screen lights them.
            expectCornersLit(*preview->maskView.lock(), false);
            hide(*preview);

            cameraWindow(profile);
            // The success screen is the preview overlay built with the finish service as well, and
            // it is drawn for the finish service with two seconds of time.
            auto success = std::make_shared<KavriPreviewAdditionalDocumentViewOverlay>(start, capture, finish);
            draw(*success, finish, "additional-document-success-" + type, profile, 2);  // the check mark plays
            test::expectTextSeen(*window, "Thank you", profile);
            // On success, continue is expected in the disabled button colour.
            expectButtonSeen(*success->bottomView->continueButton, Role::Button_Disabled, profile);
            expectCornersLit(*success->maskView.lock(), true);
            const auto& check = success->checkedMarkAnimationView();
            ASSERT_TRUE(check);
            test::expectSeenInSafeArea(*window, *check, profile);
            // The check mark needs only a tenth of its frame in the primary colour, half the share
            // the shutter needs.
            EXPECT_GT(
                test::shareOfColour(*picture, test::frameOn(*window, *check), KavriStyle::color(Role::Primary), 0.15),
                0.1)
                << "the check mark is drawn";
            hide(*success);
            // Stopping the capture service ends this type's run before the next type opens its
            // component.
            capture->stop();
        }
    }
}

}  // namespace
}  // namespace kavri
