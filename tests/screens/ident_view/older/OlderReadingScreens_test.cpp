/*
 * Tests the older reading banner and the older reading stage, each shown in the fixture's window
 * and taken off through the fixture's show and hide helpers. The banner is driven in two ways:
 * tracker verdicts go in through track, and states of the reading service go in through report.
 * Both helpers run the main queue until it is idle, so the banner's handlers have run before any
 * check. A success keeps the card up for SUCCESS_ICON_DISPLAY_TIME, and then one close request
 * reaches the presenter double. The stage test walks a table of reading results and session states
 * and checks the printed document number and the three texts of each showing.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "OlderScreens.hpp"
#include "StdoutCapture.hpp"
#include "screens/ident_view/older/KavriNewOCRUserInstructionsOverlay.hpp"
#include "screens/ident_view/older/KavriOCRInstructionsOverlay.hpp"
#include "tests/support/ReadingStep.hpp"

namespace kavri {
namespace {

using State = KavriNewUserInstructionsView::UserInstructionState;

class ReadingBannerTest : public test::OlderScreensTest {
protected:
    void SetUp() override {
        OlderScreensTest::SetUp();
        // The last argument gives the banner the fixture's tracker through a callable; the capture
        // copies the shared pointer, so the callable owns a tracker reference and no banner
        // reference.
        banner = std::make_shared<KavriNewOCRUserInstructionsOverlay>(ocr, "Hold the document in the frame", "Reading",
                                                                      "Done", [tracker = tracker] { return tracker; });
        // Set to 1.5 so the first test can place the close on either side of that span: no request
        // at 1.4 seconds after success, one at 1.5.
        banner->SUCCESS_ICON_DISPLAY_TIME = 1.5;
    }
    // The banner holds its card weakly; the lock returns null when no showing's view is alive,
    // which the ASSERT in the first test guards against.
    std::shared_ptr<KavriNewUserInstructionsView> card() const { return banner->instructionsView.lock(); }
    /// The tracker's verdict on one frame, handed over on the main queue.
    void track(bool held) {
        tracker->deliver(held);
        runUntilIdle();
    }
    void report(ServiceState state) {
        ocr->changeOwnStateTo(state);
        runUntilIdle();
    }

    std::shared_ptr<KavriNewOCRUserInstructionsOverlay> banner;
};

TEST_F(ReadingBannerTest, FollowsTheTrackerThenShowsSuccessUntilItCloses) {
    show(*banner, nullptr);
    ASSERT_TRUE(card());
    EXPECT_EQ(card()->state(), State::highlighted);
    EXPECT_EQ(card()->centerText->text(), "Hold the document in the frame");
    EXPECT_TRUE(card()->isScanning());
    EXPECT_FALSE(card()->scanningContainerView->isHidden());
    EXPECT_TRUE(card()->progressView->isHidden());

    // A held frame moves the card from highlighted to processing and swaps the centre text to the
    // reading text; a lost frame moves it back.
    track(true);
    EXPECT_EQ(card()->state(), State::processing);
    EXPECT_EQ(card()->centerText->text(), "Reading");
    track(false);
    EXPECT_EQ(card()->state(), State::highlighted);

    // RUNNING from the service leaves the card as it is; only SUCCESS switches it to the success
    // state and the done text.
    report(ServiceState::RUNNING);
    EXPECT_EQ(card()->state(), State::highlighted);
    report(ServiceState::SUCCESS);
    EXPECT_EQ(card()->state(), State::success);
    EXPECT_EQ(card()->centerText->text(), "Done");
    // A document held after the success leaves the success in place.
    track(true);
    EXPECT_EQ(card()->state(), State::success);

    // 1.4 + 0.1 = 1.5 seconds after the success, which matches the display time set in SetUp, so
    // the single close request falls on the second step.
    advanceSeconds(1.4);
    EXPECT_EQ(closeRequests(), 0u);
    advanceSeconds(0.1);
    EXPECT_EQ(closeRequests(), 1u);
}

TEST_F(ReadingBannerTest, FailureClosesAtOnceWithoutTheSuccessStyle) {
    show(*banner, nullptr);
    // FAILURE requests the close with no wait, and the card never takes the success state.
    report(ServiceState::FAILURE);
    EXPECT_EQ(closeRequests(), 1u);
    EXPECT_NE(card()->state(), State::success);
}

TEST_F(ReadingBannerTest, CleanupEndsTheListeningAndThePendingClose) {
    show(*banner, nullptr);
    ASSERT_EQ(tracker->listenerCount(), 1u);
    report(ServiceState::SUCCESS);
    // Hidden while the success close is still pending; the listener count and the empty observer
    // list show that hiding removed both registrations.
    hide(*banner);
    EXPECT_EQ(tracker->listenerCount(), 0u);
    EXPECT_TRUE(ocr->observers().empty());

    // Shown again before the first showing's close fell due: that close is not this showing's.
    show(*banner, nullptr);
    // Two seconds is past the 1.5-second close of the earlier showing, so no request here means
    // hiding cancelled that close.
    advanceSeconds(2);
    EXPECT_EQ(closeRequests(), 0u);
    EXPECT_EQ(card()->state(), State::highlighted);
}

TEST_F(ReadingBannerTest, NeitherTheTrackerNorTheServiceKeepsABannerAlive) {
    show(*banner, nullptr);
    std::weak_ptr<KavriNewOCRUserInstructionsOverlay> weak = banner;
    // The view is taken out of the window and the test's pointer is dropped, so the weak pointer
    // expires only if no tracker or service registration still owns the banner.
    banner->view->removeFromSuperview();
    banner.reset();
    EXPECT_TRUE(weak.expired());
    // What is still registered reaches nothing.
    track(true);
    report(ServiceState::SUCCESS);
    // Five seconds is past any success close, so zero requests shows that no late callback reached
    // the presenter.
    advanceSeconds(5);
    EXPECT_EQ(closeRequests(), 0u);
}

class ReadingStageTest : public test::OlderScreensTest {};

/// The stage's texts after showing, by the reading result and the session state.
TEST_F(ReadingStageTest, TakesTheSecondDocumentTextsOnlyForDocumentOne) {
    // The server's table has the front header only; every other text shows its key.
    KavriTextService::shared().importTexts(
        nlohmann::json{{"kavri.platform.ocr2.v2.instruction.frontside.header", "Second document, front"}});
    struct Case {
        const char* name;
        SessionState state;
        // A value of -1 skips test::readDocument, so the service holds no reading result; printed
        // is the exact output that showing writes to stdout.
        int documentNumber;  // -1: no reading result
        std::string title, instructions, subInstructions, printed;
    };
    // The stage's own texts; the stage keeps them in every case except a result for document
    // number 1.
    const std::string own[] = {"Front side", "Show the front", "Hold it still"};
    // The rows for document 1 take the front texts for the front instruction state and for other
    // states such as FRONT_OCR, and the back texts only for the back instruction state; only the
    // front header is in the imported table, so the other texts appear in their underscored key
    // form.
    const std::vector<Case> cases = {
        {"no result", SessionState::SHOW_FRONT_OCR_INSTRUCTION, -1, own[0], own[1], own[2], "document number: none\n"},
        {"first document", SessionState::SHOW_FRONT_OCR_INSTRUCTION, 0, own[0], own[1], own[2], "document number: 0\n"},
        {"third document", SessionState::SHOW_BACK_OCR_INSTRUCTION, 2, own[0], own[1], own[2], "document number: 2\n"},
        {"second document, front", SessionState::SHOW_FRONT_OCR_INSTRUCTION, 1, "Second document, front",
         "kavri_platform_ocr2_v2_instruction_frontside_action", "kavri_platform_ocr2_v2_instruction_frontside_message",
         "document number: 1\n"},
        {"second document, back", SessionState::SHOW_BACK_OCR_INSTRUCTION, 1,
         "kavri_platform_ocr2_v2_instruction_backside_header", "kavri_platform_ocr2_v2_instruction_backside_action",
         "kavri_platform_ocr2_v2_instruction_backside_message", "document number: 1\n"},
        {"second document, other state", SessionState::FRONT_OCR, 1, "Second document, front",
         "kavri_platform_ocr2_v2_instruction_frontside_action", "kavri_platform_ocr2_v2_instruction_frontside_message",
         "document number: 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's reading result, so each case sees only its own
        // test::readDocument call.
        ocr->reset();
        if (c.documentNumber >= 0) test::readDocument(*ocr, c.documentNumber);
        auto stage = std::make_shared<KavriOCRInstructionsOverlay>(
            c.state, ocr, std::vector<std::string>{}, own[0], own[1], own[2], "Start", false, false, false, nullptr);
        // Capture covers only the call to show, so printed must match exactly what showing writes.
        test::StdoutCapture out;
        show(*stage, nullptr);
        EXPECT_EQ(out.take(), c.printed);
        EXPECT_EQ(stage->titleLabel.lock()->text(), c.title);
        EXPECT_EQ(stage->textInstructions.lock()->text(), c.instructions);
        EXPECT_EQ(stage->subTextInstructions.lock()->text(), c.subInstructions);
        hide(*stage);
    }
}

}  // namespace
}  // namespace kavri
