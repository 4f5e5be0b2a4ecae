/*
 * Tests the confirmation screen shown after an additional-document photo, plus the finish check
 * mark. photoSent runs capture, feeds it the server reply that moves the session to
 * DOCUMENT_IMAGE_CONFIRMATION, and starts the confirmation service. shownConfirmation then builds
 * and shows the screen on that service. The screen reads its texts from KavriTextService under
 * keys built from the component's document type, so texts are imported before the screen is built.
 */
#include <gtest/gtest.h>

#include "AdditionalDocumentScreensFixture.hpp"
#include "networking/websockets/DocumentImageConfirmationRequest.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "presentation/ident_view/additional_document/KavriDocumentImageConfirmationOverlay.hpp"
#include "presentation/ident_view/additional_document/KavriFinishDocumentConfirmationOverlay.hpp"
#include "presentation/ident_view/base_overlay/KavriCompositeOverlay.hpp"

namespace kavri {
namespace {

class OlderAdditionalDocumentScreensTest : public test::AdditionalDocumentScreensTest {
protected:
    /// The photo went out and the server named it; the confirmation step runs.
    void photoSent() {
        // Capture needs a frame before capturePhoto, and the reply must come after the photo so
        // the confirmation step has an image to show.
        startCaptureWithFrame();
        capture->capturePhoto();
        using namespace wire;
        // The reply moves capture on to DOCUMENT_IMAGE_CONFIRMATION and carries a one-entry map
        // with image_id 5.
        capture->processResult(test::stepReply("ADDITIONAL_DOCUMENT_IMAGE_CAPTURE", "DOCUMENT_IMAGE_CONFIRMATION",
                                               map(1) + kv("image_id", fixint(5))));
        confirmation->start(SessionState::DOCUMENT_IMAGE_CONFIRMATION);
    }
    std::shared_ptr<KavriDocumentImageConfirmationOverlay> shownConfirmation() {
        // The screen is built with both the start and confirmation services and is shown on the
        // confirmation service.
        auto screen = std::make_shared<KavriDocumentImageConfirmationOverlay>(start, confirmation);
        show(*screen, confirmation);
        return screen;
    }
};

TEST_F(OlderAdditionalDocumentScreensTest, ButtonsAreAsHighAsTheTallerTitleNeedsAndNeverBelow30) {
    openComponent("utilityBill");
    photoSent();
    // Titles of one line (20 points with the 5-point margin make 25) get the minimum.
    KavriTextService::shared().importTexts(
        {{"kavri.platform.documentcapture.v2.utilityBill.checkscreen.redoButton", "Retake"},
         {"kavri.platform.documentcapture.v2.utilityBill.checkscreen.proceedButton", "OK"}});
    auto screen = shownConfirmation();
    auto retry = screen->retryButton.lock();
    auto proceed = screen->continueButton.lock();
    ASSERT_TRUE(retry && proceed);
    // Both short titles need 25 points (20 plus the 5-point margin), which is below the floor, so
    // the shared height constraint stays at 30.
    EXPECT_DOUBLE_EQ(screen->buttonHeightConstraint->constant(), 30);
    EXPECT_DOUBLE_EQ(retry->frame().height(), 30);
    EXPECT_DOUBLE_EQ(proceed->frame().height(), 30);
    // Texts are read when the screen is built, so it is hidden and rebuilt after the new import.
    hide(*screen);

    // A title that wraps sets the height of both.
    KavriTextService::shared().importTexts({{"kavri.platform.documentcapture.v2.utilityBill.checkscreen.proceedButton",
                                             "Yes, the whole document is sharp and every line can be read"}});
    screen = shownConfirmation();
    proceed = screen->continueButton.lock();
    platform::Label measure;
    measure.setNumberOfLines(0);
    measure.setFont(proceed->titleLabel()->font());
    measure.setText(*proceed->title(platform::stateNormal));
    // Measures the title as the screen does: width less the 5-point margin, unlimited lines and a
    // 1000-point height limit, plus 5.
    const double needed = measure.sizeThatFits({proceed->frame().width() - 5, 1000}).height + 5;
    EXPECT_GT(needed, 30);
    EXPECT_DOUBLE_EQ(screen->buttonHeightConstraint->constant(), needed);
    // The retry button takes the same height although its own title is short, because both share
    // one constraint.
    EXPECT_DOUBLE_EQ(screen->retryButton.lock()->frame().height(), needed);
}

TEST_F(OlderAdditionalDocumentScreensTest, TextsShareTheDocumentTypesKeyAndDecisionsNeedTheChannel) {
    openComponent("residenceCertificate");
    photoSent();
    auto screen = shownConfirmation();
    const std::string prefix = "kavri.platform.documentcapture.v2.residenceCertificate.checkscreen.";
    // With no texts imported, each label shows its key, which shows the prefix built from the
    // document type.
    EXPECT_EQ(screen->contentLabel.lock()->text(), prefix + "instructions");
    EXPECT_EQ(screen->retryButton.lock()->title(platform::stateNormal), prefix + "redoButton");
    EXPECT_EQ(screen->continueButton.lock()->title(platform::stateNormal), prefix + "proceedButton");
    ASSERT_TRUE(screen->previewImage.lock()->image());
    // Counts the messages sent so far, so later checks only look at what the taps send.
    const size_t sentBefore = sender->sent().size();

    // While disconnected, a tap sends nothing and shows the no-connection popup once; the buttons
    // are then dimmed and continue is disabled.
    sender->connected = false;
    ASSERT_TRUE(platform::UiTestDriver::tap(screen->retryButton.lock()));
    EXPECT_EQ(sender->sent().size(), sentBefore);
    EXPECT_EQ(router->noConnectionPopups, 1);
    EXPECT_FALSE(screen->continueButton.lock()->isEnabled());
    EXPECT_DOUBLE_EQ(screen->retryButton.lock()->alpha(), 0.3);
    EXPECT_TRUE(screen->overlayView.lock()->isHidden());

    // A connection notice brings the buttons back to full alpha.
    postConnection(true);
    EXPECT_DOUBLE_EQ(screen->retryButton.lock()->alpha(), 1.0);
    ASSERT_TRUE(platform::UiTestDriver::tap(screen->continueButton.lock()));
    // Reads the first confirmation request sent after the recorded count; accept is true for the
    // continue button.
    auto request = sender->request<DocumentImageConfirmationRequest>(sentBefore);
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->data->accept);
    // After accepting, the overlay view is shown.
    EXPECT_FALSE(screen->overlayView.lock()->isHidden());
}

TEST_F(OlderAdditionalDocumentScreensTest, TheFinishCheckMarkClosesOnlyWhenTheFinishServiceStops) {
    // The check mark sits inside a composite overlay and is shown on the finish service.
    auto checkMark = std::make_shared<KavriFinishDocumentConfirmationOverlay>(finish);
    auto holder = std::make_shared<KavriCompositeOverlay>(std::vector<std::shared_ptr<KavriOverlayView>>{checkMark});
    show(*holder, finish);
    ASSERT_TRUE(checkMark->view);
    // The check mark stays in its superview through STARTED, RUNNING and SUCCESS.
    for (auto state : {ServiceState::STARTED, ServiceState::RUNNING, ServiceState::SUCCESS}) {
        finish->changeOwnStateTo(state);
        runUntilIdle();
        EXPECT_TRUE(checkMark->view->superview()) << rawValue(state);
    }
    // Only STOPPED removes it.
    finish->changeOwnStateTo(ServiceState::STOPPED);
    runUntilIdle();
    EXPECT_FALSE(checkMark->view->superview());
}

}  // namespace
}  // namespace kavri
