#include <gtest/gtest.h>

#include "AdditionalDocumentScreensFixture.hpp"
#include "ProfilePicture.hpp"
#include "platform/ui/Screen.hpp"
#include "screens/ident_view/additional_document/KavriCaptureAdditionalDocumentViewOverlay.hpp"
#include "screens/ident_view/additional_document/KavriInstructionAdditionalDocumentViewOverlay.hpp"
#include "screens/ident_view/additional_document/KavriPreviewAdditionalDocumentViewOverlay.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {
namespace {

/// Draws the additional-document screens at the three screen profiles into
/// screen-renders/<profile>/ below the test's working folder, over the synthetic camera picture
/// where the screen shows the camera, for a person to look at; probes that the bottom cards stay
/// in the safe area.
class AdditionalDocumentRendersTest : public test::AdditionalDocumentScreensTest {
protected:
    void SetUp() override {
        AdditionalDocumentScreensTest::SetUp();
        KavriStyle::reset();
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
    void draw(KavriOverlayView& overlay, const std::shared_ptr<KavriServiceBase>& service, const std::string& name,
              const platform::DeviceProfile& profile) {
        show(overlay, service);
        window->layoutIfNeeded();
        test::writeGalleryPicture(*window, "screen-renders", name, profile);
    }
};

TEST_F(AdditionalDocumentRendersTest, InstructionCaptureAndPreviewOfAUtilityBillAndADrivingLicence) {
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        for (const std::string type : {"utilityBill", "driversLicense"}) {
            openComponent(type);
            cameraWindow(profile);
            instructions->start(SessionState::SHOW_DOCUMENT_INSTRUCTION);
            auto instruction = std::make_shared<KavriInstructionAdditionalDocumentViewOverlay>(start);
            show(*instruction, instructions);
            advanceSeconds(1.5);  // the animation plays on
            window->layoutIfNeeded();
            test::writeGalleryPicture(*window, "screen-renders", "additional-document-instruction-" + type, profile);
            expectInSafeArea(*instruction->bottomView, profile);
            hide(*instruction);

            startCaptureWithFrame();
            cameraWindow(profile);
            auto capturing = std::make_shared<KavriCaptureAdditionalDocumentViewOverlay>(start, capture);
            draw(*capturing, capture, "additional-document-capture-" + type, profile);
            expectInSafeArea(*capturing->bottomView, profile);
            hide(*capturing);

            capture->previewPhoto();
            cameraWindow(profile);
            auto preview = std::make_shared<KavriPreviewAdditionalDocumentViewOverlay>(start, capture);
            draw(*preview, capture, "additional-document-preview-" + type, profile);
            expectInSafeArea(*preview->bottomView, profile);
            hide(*preview);

            cameraWindow(profile);
            auto success = std::make_shared<KavriPreviewAdditionalDocumentViewOverlay>(start, capture, finish);
            draw(*success, finish, "additional-document-success-" + type, profile);
            hide(*success);
            capture->stop();
        }
    }
}

}  // namespace
}  // namespace kavri
