/*
 * Tests the segmentation capture screen in the mode where a shutter button asks the segmentation
 * service for a still, together with the document-image step that wraps it. The fixture adds an
 * OCR service, stopped in TearDown before the base fixture's own, and builds capture screens for a
 * chosen side with fixed registration texts. Screens are shown and hidden through the base
 * fixture. The tests check the shutter's taps, label and lifetime, the notifications that hide the
 * bottom card, which title and message the card picks, the hole's shape per document type, and the
 * document-image step's children in each capture mode.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AnalyticsCapture.hpp"
#include "ReadingStep.hpp"
#include "SegmentationScreens.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/ident_view/base_overlay/BottomCardLayout.hpp"
#include "screens/ident_view/segmentation/KavriSegmentationCompositeOverlay.hpp"
#include "screens/ident_view/segmentation/KavriSegmentationDocumentImageCaptureComposite.hpp"
#include "services/KavriOCRService.hpp"

namespace kavri {
namespace {

using SS = SessionState;

class ManualCaptureTest : public test::SegmentationScreensTest {
protected:
    void TearDown() override {
        ocr->stop();
        SegmentationScreensTest::TearDown();
    }
    // The two strings are the registration title and message, which the card shows when neither
    // the second-document texts nor the user-capture texts apply.
    std::shared_ptr<KavriSegmentationCompositeOverlay> captureScreen(SS side = SS::FRONT_SEGMENTATION) {
        return std::make_shared<KavriSegmentationCompositeOverlay>(segmentation, ocr, manualClassification, side,
                                                                   "Registration title", "Registration message");
    }
    void readDocument(int documentNumber) { test::readDocument(*ocr, documentNumber); }
    /// The shutters a person finds on screen by the screen reader's label.
    size_t shuttersOnScreen(const std::string& label) const {
        // Counts every visible view in the window that carries the label, so a leftover shutter
        // would raise the count and a hidden one would not count.
        return platform::UiTestDriver::findAll(*window,
                                               [&](const platform::View& view) {
                                                   return view.accessibilityLabel == label &&
                                                          platform::UiTestDriver::isVisible(view);
                                               })
            .size();
    }

    // Built at member initialisation on the fixture's sender, segmentation, classification and
    // camera, with an IdleTracker.
    std::shared_ptr<KavriOCRService> ocr = std::make_shared<KavriOCRService>(
        sender, segmentation, classification, camera, std::make_shared<test::IdleTracker>());
};

TEST_F(ManualCaptureTest, ShutterAsksTheServiceForOneStillAndSendsNothing) {
    startCapture();
    auto screen = captureScreen();
    show(*screen, segmentation);
    ASSERT_EQ(shuttersOnScreen("Capture"), 1u);  // the untranslated label is not read out
    // Calls made while starting and showing are dropped, so the check below sees only the taps'
    // calls.
    camera->calls.clear();

    ASSERT_TRUE(platform::UiTestDriver::tap(screen->captureButton));
    ASSERT_TRUE(platform::UiTestDriver::tap(screen->captureButton));  // the service ignores the second
    runUntilIdle();
    // Two taps give one captureCurrentFrame call, and neither the taps nor the finished still send
    // anything.
    EXPECT_EQ(camera->calls, (std::vector<std::string>{"captureCurrentFrame"}));
    EXPECT_TRUE(segmentation->isTakingPictureManually());
    EXPECT_TRUE(sender->calls().empty());
    takeStill();
    EXPECT_TRUE(sender->calls().empty());
}

TEST_F(ManualCaptureTest, ShutterLabelIsTheServerTextWhenItHasOne) {
    KavriTextService::shared().importTexts({{"kavri.platform.label.capture", "Take picture"}});
    startCapture();
    auto screen = captureScreen();
    show(*screen, segmentation);
    EXPECT_TRUE(screen->captureButton->isAccessibilityElement);
    EXPECT_EQ(screen->captureButton->accessibilityLabel, "Take picture");
}

TEST_F(ManualCaptureTest, AfterARetakeTheScreenIsBuiltAgainWithOneShutter) {
    startCapture();
    auto screen = captureScreen();
    show(*screen, segmentation);
    auto first = screen->captureButton;
    hide(*screen);
    takeStill();
    segmentation->retakePicture();
    show(*screen, segmentation);
    // Retake followed by a new show builds a fresh shutter, and the count of one shows that the
    // old shutter is not visible beside it.
    EXPECT_NE(screen->captureButton, first);
    EXPECT_EQ(shuttersOnScreen("Capture"), 1u);
    // The shutter of the screen that left no longer takes pictures.
    camera->calls.clear();
    // sendActions fires the old shutter directly, whatever its visibility, to check that its
    // target is gone.
    first->sendActions(platform::touchUpInside);
    EXPECT_TRUE(camera->calls.empty());
}

TEST_F(ManualCaptureTest, CleanUpStopsTheShutterAndTheMessageCardObservation) {
    startCapture();
    auto screen = captureScreen();
    show(*screen, segmentation);
    auto shutter = screen->captureButton;
    auto bottom = screen->cardOverlay->bottomView;
    // While shown, showNewMessageView hides the bottom card and hideMessageView brings it back.
    KavriNotificationCenter::shared().post(Notifications::showNewMessageView, nullptr);
    runUntilIdle();
    ASSERT_TRUE(bottom->isHidden());
    KavriNotificationCenter::shared().post(Notifications::hideMessageView, nullptr);
    runUntilIdle();
    ASSERT_FALSE(bottom->isHidden());

    // After hide, the same notification leaves the card visible and the shutter has no action
    // targets left.
    hide(*screen);
    KavriNotificationCenter::shared().post(Notifications::showNewMessageView, nullptr);
    runUntilIdle();
    EXPECT_FALSE(bottom->isHidden());
    EXPECT_EQ(shutter->targetCount(), 0u);
}

TEST_F(ManualCaptureTest, TitleAndMessageFollowSecondDocumentThenUserCaptureThenTheRegistration) {
    struct Case {
        SS side;
        bool selectByUser;
        int documentNumber;
        std::string title;
        std::string message;
        bool manualEvents;
    };
    // As the cases show, documentNumber 1 gives the side's ocr2 title with the registration
    // message, whatever the capture mode. With 0, user capture gives the manual instruction texts
    // and automatic capture the registration texts. The shutter exists exactly when selectByUser
    // is set, including the first case.
    const Case cases[] = {
        {SS::FRONT_SEGMENTATION, true, 1, "kavri_platform_ocr2_v4_instruction_frontside_title", "Registration message",
         false},
        {SS::BACK_SEGMENTATION, false, 1, "kavri_platform_ocr2_v4_instruction_backside_title", "Registration message",
         false},
        {SS::FRONT_SEGMENTATION, true, 0, "kavri_platform_ocr_manual_instruction_frontside_title",
         "kavri_platform_ocr_manual_instruction_frontside_message", true},
        {SS::BACK_SEGMENTATION, true, 0, "Back side", "kavri_platform_ocr_manual_instruction_backside_message", true},
        {SS::FRONT_SEGMENTATION, false, 0, "Registration title", "Registration message", false},
    };
    // The server's texts come under their dotted keys; the key itself shows where it has none.
    KavriTextService::shared().importTexts({{"kavri.platform.ocr.manual.instruction.backside.title", "Back side"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.side)) + (c.selectByUser ? " user capture" : " automatic") + " document " +
                     std::to_string(c.documentNumber));
        // Set before the capture starts and the screen is built, so each case's screen sees its
        // own mode.
        KavriSDK::shared().config().shouldOCRSelectByUser = c.selectByUser;
        readDocument(c.documentNumber);
        startCapture(c.side);
        test::AnalyticsCapture analytics;
        auto screen = captureScreen(c.side);
        show(*screen, segmentation);
        EXPECT_EQ(screen->cardOverlay->bottomView->title(), c.title);
        EXPECT_EQ(screen->cardOverlay->bottomView->message(), c.message);
        EXPECT_EQ(bool(screen->captureButton), c.selectByUser);
        hide(*screen);
        segmentation->stop();
        auto events = analytics.events();
        // Only events whose names contain Manual_OCR are compared. The two manual events are
        // expected only when user capture meets documentNumber 0.
        std::erase_if(events, [](const std::string& name) { return name.find("Manual_OCR") == std::string::npos; });
        std::vector<std::string> expected;
        if (c.manualEvents) expected = {"Manual_OCR_Capture screen shown", "TS_Manual_OCR capture Screen"};
        EXPECT_EQ(events, expected);
    }
}

TEST_F(ManualCaptureTest, OnlyPaperDocumentsGetASquareHole) {
    struct Case {
        std::optional<DocumentType> chosen;
        bool square;
    };
    const Case cases[] = {
        // Nothing chosen comes first: a choice cannot be taken back.
        {std::nullopt, false},
        {DocumentType::IDCARD, false},
        {DocumentType::IDCARD_PAPER, true},
        {DocumentType::DRIVERS_LICENSE_PAPER, true},
        {DocumentType::RESIDENCE_PERMIT_PAPER, true},
    };
    // One capture serves all cases; each case only adds its choice to the manual classification
    // before a new screen is built.
    startCapture();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen ? std::string(rawValue(*c.chosen)) : "nothing chosen");
        if (c.chosen) manualClassification->proceed("DE", *c.chosen);
        auto screen = captureScreen();
        show(*screen, segmentation);
        const auto hole = screen->cardOverlay->maskRect();
        // Width must be positive first, because a zero-size hole would pass as square.
        ASSERT_GT(hole.width(), 0);
        EXPECT_EQ(hole.height() == hole.width(), c.square);
        hide(*screen);
    }
}

TEST_F(ManualCaptureTest, DocumentImageStepShowsTheFrozenStillOrTheCaptureScreenByMode) {
    startCapture();
    auto still = takeStill();
    auto capture = captureScreen();
    auto screen =
        std::make_shared<KavriSegmentationDocumentImageCaptureComposite>(segmentation, manualClassification, capture);
    // Shown with no service. In user-capture mode, the step puts the frozen still first, in a
    // display-only preview card with both controls disabled and loading shown.
    show(*screen, nullptr);
    ASSERT_EQ(screen->children().size(), 2u);
    EXPECT_EQ(screen->children()[0], screen->previewCardViewOverlay);
    auto preview = screen->previewCardViewOverlay;
    EXPECT_TRUE(preview->isOnlyUsedForClassification);
    EXPECT_FALSE(preview->bottomView->continueButton->isEnabled());
    EXPECT_FALSE(preview->bottomView->retakeContainerView->isEnabled());
    EXPECT_TRUE(preview->isShowingLoading());
    // The disabled continue button rejects the tap; nothing is sent, and the still stays the
    // service's last image.
    EXPECT_FALSE(platform::UiTestDriver::tap(preview->bottomView->continueButton));
    runUntilIdle();
    EXPECT_TRUE(sender->calls().empty());
    EXPECT_EQ(segmentation->lastImage(), still);
    hide(*screen);

    // Automatic capture: the side's capture screen again, without a shutter.
    segmentation->setShouldOCRSelectByUser(false);
    show(*screen, nullptr);
    // The children follow the mode at each show: one child now instead of two, the capture screen
    // itself.
    EXPECT_EQ(screen->children(), (std::vector<std::shared_ptr<KavriOverlayView>>{capture}));
    EXPECT_FALSE(capture->captureButton);
    EXPECT_EQ(shuttersOnScreen("Capture"), 0u);
}

}  // namespace
}  // namespace kavri
