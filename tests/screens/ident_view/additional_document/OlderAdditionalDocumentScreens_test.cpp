/*
 * Tests the older additional-document overlays: the still or animated shutter on the capture
 * screen, the confirmation screen with its photo and two buttons, and the finish check mark.
 * photoSent takes a frame, captures it, feeds the capture service a server reply that moves the
 * step to image confirmation with an image id, and starts the confirmation service.
 * shownConfirmation must follow it, so the screen has a photo to show. Every decision tap is
 * checked against the sender's connected flag: without it nothing goes out, a no-connection popup
 * is counted and the controls are disabled until a connection notification. The last test lays the
 * capture screen out at three profiles.
 */
#include <gtest/gtest.h>

#include "AdditionalDocumentScreensFixture.hpp"
#include "DottedOutline.hpp"
#include "networking/websockets/DocumentImageConfirmationRequest.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/ident_view/additional_document/KavriDocumentImageCaptureOverlay.hpp"
#include "screens/ident_view/additional_document/KavriDocumentImageConfirmationOverlay.hpp"
#include "screens/ident_view/additional_document/KavriFinishDocumentConfirmationOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {
namespace {

class OlderAdditionalDocumentScreensTest : public test::AdditionalDocumentScreensTest {
protected:
    /// The photo went out and the server named it; the confirmation step runs.
    void photoSent() {
        startCaptureWithFrame();
        capture->capturePhoto();
        using namespace wire;
        // The reply's payload is a one-entry map giving image_id the value 5; it goes through
        // processResult before the confirmation service starts.
        capture->processResult(test::stepReply("ADDITIONAL_DOCUMENT_IMAGE_CAPTURE", "DOCUMENT_IMAGE_CONFIRMATION",
                                               map(1) + kv("image_id", fixint(5))));
        confirmation->start(SessionState::DOCUMENT_IMAGE_CONFIRMATION);
    }
    std::shared_ptr<KavriDocumentImageConfirmationOverlay> shownConfirmation() {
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
    // The height constraint and both frames sit at the 30-point floor.
    EXPECT_DOUBLE_EQ(screen->buttonHeightConstraint->constant(), 30);
    EXPECT_DOUBLE_EQ(retry->frame().height(), 30);
    EXPECT_DOUBLE_EQ(proceed->frame().height(), 30);
    hide(*screen);

    // A title that wraps sets the height of both.
    KavriTextService::shared().importTexts({{"kavri.platform.documentcapture.v2.utilityBill.checkscreen.proceedButton",
                                             "Yes, the whole document is sharp and every line can be read"}});
    screen = shownConfirmation();
    proceed = screen->continueButton.lock();
    // The expected height is measured separately: a label with unlimited lines and the button's
    // font is given the button width less 5 and a height cap of 1000, and 5 is then added. A title
    // measuring 41 points would give 46.
    platform::Label measure;
    measure.setNumberOfLines(0);
    measure.setFont(proceed->titleLabel()->font());
    measure.setText(*proceed->title(platform::stateNormal));
    const double needed = measure.sizeThatFits({proceed->frame().width() - 5, 1000}).height + 5;
    EXPECT_GT(needed, 30);
    EXPECT_DOUBLE_EQ(screen->buttonHeightConstraint->constant(), needed);
    // The retry button, though its title is short, is held to the same height.
    EXPECT_DOUBLE_EQ(screen->retryButton.lock()->frame().height(), needed);
}

TEST_F(OlderAdditionalDocumentScreensTest, TextsShareTheDocumentTypesKeyAndDecisionsNeedTheChannel) {
    // residenceCertificate has no imported texts, so every label shows its key under the type's
    // checkscreen prefix.
    openComponent("residenceCertificate");
    photoSent();
    auto screen = shownConfirmation();
    const std::string prefix = "kavri.platform.documentcapture.v2.residenceCertificate.checkscreen.";
    EXPECT_EQ(screen->contentLabel.lock()->text(), prefix + "instructions");
    EXPECT_EQ(screen->retryButton.lock()->title(platform::stateNormal), prefix + "redoButton");
    EXPECT_EQ(screen->continueButton.lock()->title(platform::stateNormal), prefix + "proceedButton");
    ASSERT_TRUE(screen->previewImage.lock()->image());
    // Sends are counted from here, so only the taps below are judged.
    const size_t sentBefore = sender->sent().size();

    // The flag is dropped without a notification: the retry tap sends nothing, counts a popup,
    // disables continue, dims retry to 0.3 and keeps the overlay view hidden.
    sender->connected = false;
    ASSERT_TRUE(platform::UiTestDriver::tap(screen->retryButton.lock()));
    EXPECT_EQ(sender->sent().size(), sentBefore);
    EXPECT_EQ(router->noConnectionPopups, 1);
    EXPECT_FALSE(screen->continueButton.lock()->isEnabled());
    EXPECT_DOUBLE_EQ(screen->retryButton.lock()->alpha(), 0.3);
    EXPECT_TRUE(screen->overlayView.lock()->isHidden());

    // The connection notification restores full alpha; continue then sends a confirmation request
    // that accepts the photo and reveals the overlay view.
    postConnection(true);
    EXPECT_DOUBLE_EQ(screen->retryButton.lock()->alpha(), 1.0);
    ASSERT_TRUE(platform::UiTestDriver::tap(screen->continueButton.lock()));
    // The request is looked up among the sends starting at sentBefore.
    auto request = sender->request<DocumentImageConfirmationRequest>(sentBefore);
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->data->accept);
    EXPECT_FALSE(screen->overlayView.lock()->isHidden());
}

TEST_F(OlderAdditionalDocumentScreensTest, TheFinishCheckMarkClosesOnlyWhenTheFinishServiceStops) {
    auto checkMark = std::make_shared<KavriFinishDocumentConfirmationOverlay>(finish);
    // The check mark sits inside a composite overlay; it stays in the view tree through STARTED,
    // RUNNING and SUCCESS and leaves only at STOPPED.
    auto holder = std::make_shared<KavriCompositeOverlay>(std::vector<std::shared_ptr<KavriOverlayView>>{checkMark});
    show(*holder, finish);
    ASSERT_TRUE(checkMark->view);
    for (auto state : {ServiceState::STARTED, ServiceState::RUNNING, ServiceState::SUCCESS}) {
        finish->changeOwnStateTo(state);
        runUntilIdle();
        EXPECT_TRUE(checkMark->view->superview()) << rawValue(state);
    }
    finish->changeOwnStateTo(ServiceState::STOPPED);
    runUntilIdle();
    EXPECT_FALSE(checkMark->view->superview());
}

TEST_F(OlderAdditionalDocumentScreensTest, TheStillShutterSendsOnlyWhileConnectedAndShowsTheProgressCover) {
    // An empty shutter animation counts as none: the still icon stands in.
    openComponent("utilityBill");
    startCaptureWithFrame();
    auto screen = std::make_shared<KavriDocumentImageCaptureOverlay>(start, capture,
                                                                     [] { return std::optional<std::string>(""); });
    show(*screen, capture);
    auto shutter = screen->manulalCaptureOverlay;
    auto icon = shutter->captureIcon.lock();
    ASSERT_TRUE(icon);
    EXPECT_FALSE(shutter->isUsingLottieCaptureButton);
    EXPECT_FALSE(shutter->lottieCaptureButton);
    EXPECT_FALSE(icon->isHidden());
    EXPECT_TRUE(icon->image());
    // The progress cover starts hidden at 0.7 alpha and appears only after a photo is sent.
    auto cover = screen->progressOverlay->view;
    ASSERT_TRUE(cover);
    EXPECT_TRUE(cover->isHidden());
    EXPECT_DOUBLE_EQ(cover->alpha(), 0.7);

    // With the channel gone, a tap on the icon sends no photo, counts a popup, and disables and
    // dims the icon; the cover stays hidden.
    sender->connected = false;
    ASSERT_TRUE(platform::UiTestDriver::tap(icon));
    EXPECT_TRUE(sentPhotos().empty());
    EXPECT_EQ(router->noConnectionPopups, 1);
    EXPECT_FALSE(icon->isUserInteractionEnabled);
    EXPECT_DOUBLE_EQ(icon->alpha(), 0.3);
    EXPECT_TRUE(cover->isHidden());

    postConnection(true);
    EXPECT_TRUE(icon->isUserInteractionEnabled);
    EXPECT_DOUBLE_EQ(icon->alpha(), 1.0);
    // Once reconnected, one tap sends exactly one photo, keeps the captured image and shows the
    // cover.
    ASSERT_TRUE(platform::UiTestDriver::tap(icon));
    EXPECT_EQ(sentPhotos().size(), 1u);
    EXPECT_TRUE(capture->capturedImage());
    EXPECT_FALSE(cover->isHidden());
}

TEST_F(OlderAdditionalDocumentScreensTest, TheAnimatedShutterFollowsTheConnectionWithoutDimming) {
    openComponent("utilityBill");
    startCaptureWithFrame();
    auto screen = std::make_shared<KavriDocumentImageCaptureOverlay>(start, capture);
    show(*screen, capture);
    auto shutter = screen->manulalCaptureOverlay;
    ASSERT_TRUE(shutter->isUsingLottieCaptureButton);
    auto button = shutter->lottieCaptureButton;
    ASSERT_TRUE(button);
    EXPECT_TRUE(shutter->captureIcon.lock()->isHidden());

    // The animated shutter stops taking touches when the connection drops but keeps alpha 1.0,
    // unlike the still icon, which dims to 0.3.
    postConnection(false);
    EXPECT_FALSE(button->isUserInteractionEnabled);
    EXPECT_DOUBLE_EQ(button->alpha(), 1.0);
    postConnection(true);
    ASSERT_TRUE(platform::UiTestDriver::tap(button));
    EXPECT_EQ(sentPhotos().size(), 1u);
    EXPECT_FALSE(screen->progressOverlay->view->isHidden());
}

TEST_F(OlderAdditionalDocumentScreensTest, TheShutterSitsAboveTheInstructionAndTheOutlineBetweenTorchAndShutter) {
    openComponent("utilityBill");
    KavriTextService::shared().importTexts(
        {{"kavri.platform.documentcapture.v2.utilityBill.initial", "Place the whole bill inside the frame."}});
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        platform::Screen::main().setProfile(profile);
        // Each profile gets a new window after the profile is set, so the layout uses that
        // profile's screen.
        window = platform::Window::make();
        auto screen = std::make_shared<KavriDocumentImageCaptureOverlay>(start, capture);
        show(*screen, capture);
        window->layoutIfNeeded();
        auto panel = screen->instructionOverlay->containerView.lock();
        auto shutter = screen->manulalCaptureOverlay->lottieCaptureButton;
        auto torch = screen->flashlightOverlay->flashButton.lock();
        auto outline = screen->cardFrameOverlay->dottedLineImage;
        ASSERT_TRUE(panel && shutter && torch && outline);
        // Converts a view's bounds to window coordinates, so views with different parents can be
        // compared.
        const auto inWindow = [this](const platform::View& view) {
            return view.convertRect(view.bounds(), window.get());
        };
        // The shutter's bottom edge must sit 10 points above the instruction panel's top.
        EXPECT_NEAR(inWindow(*shutter).maxY(), inWindow(*panel).minY() - 10, 0.01);
        expectInSafeArea(*shutter, profile);
        EXPECT_GT(outline->frame().height(), 0);
        // The outline must lie between the torch's bottom and the shutter's top, with 0.01 of
        // slack for rounding.
        EXPECT_GE(inWindow(*outline).minY(), inWindow(*torch).maxY() - 0.01);
        EXPECT_LE(inWindow(*outline).maxY(), inWindow(*shutter).minY() + 0.01);
        // The guide is drawn there: dots in the primary colour around a clear middle.
        const auto seen = test::DottedOutline::probe(*platform::Renderer::render(*window, 2), inWindow(*outline), 2,
                                                     KavriStyle::color(KavriStyle::Color::Primary));
        // At least 12 separate dots must be found in the scale-2 render of the outline's area.
        EXPECT_GE(seen.dots, 12);
        EXPECT_TRUE(seen.inkColoured);
        EXPECT_TRUE(seen.middleClear);
        hide(*screen);
    }
    // The tall profile is set back because the loop changed the main screen's profile.
    platform::Screen::main().setProfile(platform::DeviceProfile::tall());
}

}  // namespace
}  // namespace kavri
