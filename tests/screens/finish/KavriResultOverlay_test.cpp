/*
 * Checks the finish overlay, which is built from two flags, a text, a progress flag and a session.
 * The tests cover which face and button it shows and how its progress fonts shrink on short
 * screens. They also check that showing the sending-results form sends one FINISH per showing
 * through the processing service, and how the OK button ends a failed or a successful session.
 * Each test builds overlays through the fixture's helpers or directly, puts them on an
 * OverlayScreen and drives them by showing, tapping and running the main queue until idle.
 */
#include "screens/finish/KavriResultOverlay.hpp"

#include <gtest/gtest.h>

#include "FakeCaptureService.hpp"
#include "FinishFixture.hpp"
#include "RecordingSender.hpp"
#include "RouterDouble.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "services/KavriProcessFailedService.hpp"
#include "services/KavriProcessingDataService.hpp"
#include "tests/support/OverlayScreen.hpp"

namespace kavri {
namespace {

using platform::UiTestDriver;

// In these tests the fourth constructor argument true gives the progress face and false the result
// face. The second argument decides whether the OK button shows. The first is false only for the
// failed overlay.
class ResultOverlayTest : public test::FinishTest {
protected:
    /// As the state-to-overlay table makes them.
    std::shared_ptr<KavriResultOverlay> sendingResults() {
        return std::make_shared<KavriResultOverlay>(true, false, "kavri_platform_finish_pending", true, session());
    }
    std::shared_ptr<KavriResultOverlay> processFailed(FinishSession reach) {
        return std::make_shared<KavriResultOverlay>(false, true, "Sorry, something went wrong.", false,
                                                    std::move(reach));
    }
    // A view counts as visible only while it is still alive, so a released weak view reads as
    // hidden instead of failing the lock.
    static bool visible(const std::weak_ptr<platform::View>& view) {
        auto locked = view.lock();
        return locked && UiTestDriver::isVisible(*locked);
    }
};

TEST_F(ResultOverlayTest, ExactlyOneFaceShowsAndTheButtonOnlyWhereAsked) {
    auto sending = sendingResults();
    test::OverlayScreen sendingScreen(sending);
    EXPECT_TRUE(visible(sending->progressView));
    EXPECT_FALSE(visible(sending->resultView));
    EXPECT_FALSE(visible(sending->buttonOk));
    EXPECT_TRUE(visible(sending->header));
    EXPECT_TRUE(visible(sending->imageProgress));
    EXPECT_TRUE(sending->loadingAnimationView()) << "the configured loading animation lies over the image";

    auto failed = processFailed(session());
    test::OverlayScreen failedScreen(failed);
    EXPECT_FALSE(visible(failed->progressView));
    EXPECT_TRUE(visible(failed->resultView));
    EXPECT_TRUE(visible(failed->buttonOk));
    EXPECT_EQ(failed->centerText.lock()->text(), "Sorry, something went wrong.");
    EXPECT_EQ(failed->buttonOk.lock()->backgroundColor(), KavriStyle::color(KavriStyle::Color::Primary));

    auto successWithoutButton = std::make_shared<KavriResultOverlay>(true, false, "Done", false, session());
    test::OverlayScreen successScreen(successWithoutButton);
    EXPECT_TRUE(visible(successWithoutButton->resultView));
    EXPECT_FALSE(visible(successWithoutButton->buttonOk));
}

TEST_F(ResultOverlayTest, TheProgressFaceUsesSmallerFontsBelow569PointsOfHeight) {
    KavriTextService::shared().importTexts({{"kavri.platform.sendingResults.header", "Sending your results"},
                                            {"kavri.platform.FinishIdent.sendingResult", "This takes a moment."}});
    struct Case {
        double height;
        double headerSize;
        double textSize;
    };
    // The cases straddle the threshold: 568 points gets 22 and 16 point fonts, 569 already gets
    // the full 24 and 18, and 812 shows that the larger sizes hold beyond it.
    for (const auto& c : {Case{568, 22, 16}, Case{569, 24, 18}, Case{812, 24, 18}}) {
        SCOPED_TRACE(c.height);
        // Only the height changes between cases, and both overlays below are built after the
        // profile is set.
        useProfile({"test", {320, c.height}, 2, {}});
        // Both overlays with the face: the full one and the progress face alone.
        auto full = sendingResults();
        test::OverlayScreen fullScreen(full);
        auto alone = std::make_shared<KavriResultProgressOverlay>();
        test::OverlayScreen aloneScreen(alone);
        for (const auto& [header, text] : {std::pair{full->header.lock(), full->waitingMessageTextView.lock()},
                                           std::pair{alone->header.lock(), alone->waitingMessageTextView.lock()}}) {
            ASSERT_TRUE(header && text);
            EXPECT_EQ(header->text(), "Sending your results");
            EXPECT_DOUBLE_EQ(header->font().pointSize, c.headerSize);
            EXPECT_EQ(text->text(), "This takes a moment.");
            EXPECT_DOUBLE_EQ(text->font.pointSize, c.textSize);
            EXPECT_FALSE(text->isScrollEnabled);
        }
    }
}

TEST_F(ResultOverlayTest, ShowingTheSendingResultsScreenSendsOneFinishPerShowing) {
    auto channel = std::make_shared<test::RecordingSender>();
    auto processing =
        std::make_shared<KavriProcessingDataService>(channel, std::make_shared<test::FakeCaptureService>());
    auto overlay = sendingResults();
    // The same overlay is shown twice, and after showing n exactly n FINISH messages must exist.
    // So a showing must neither resend an earlier one nor skip its own.
    for (size_t showing = 1; showing <= 2; ++showing) {
        // The service is restarted in PROCESSING_DATA before each showing, since onShow is handed
        // the running service.
        processing->start(SessionState::PROCESSING_DATA);
        test::OverlayScreen screen(overlay);
        overlay->onShow(processing);
        runUntilIdle();
        // The count is checked only after the channel reports the expected number sent, so the
        // check does not run ahead of the send.
        ASSERT_TRUE(channel->waitForSent(showing));
        EXPECT_EQ(channel->sent().size(), showing);
        EXPECT_EQ(channel->sent().back()->content(), "FINISH");
    }

    // The failed session's step proceeds to nothing, and the progress face alone never proceeds.
    auto failed = std::make_shared<KavriProcessFailedService>(channel);
    failed->start(SessionState::PROCESS_FAILED);
    processFailed(session())->onShow(failed);
    processing->start(SessionState::PROCESSING_DATA);
    std::make_shared<KavriResultProgressOverlay>()->onShow(processing);
    sendingResults()->onShow(nullptr);
    runUntilIdle();
    // None of the three showings above adds to the two FINISH messages: the failed service, the
    // progress face alone, and a null service.
    EXPECT_EQ(channel->sent().size(), 2u);
}

TEST_F(ResultOverlayTest, OkOnAFailedSessionReportsAnErrorToTheHostAndNeverRedirects) {
    // The library's own reach: the shared orchestrator's final report, through the router.
    auto router = test::RouterDouble::install();
    configureRedirect(true, "https://bank.test/done");
    // The session comes from the orchestrator, so the result reaches the host through the
    // installed router double, not through a callback.
    auto overlay = processFailed(FinishSession::ofOrchestrator());
    test::OverlayScreen screen(overlay);
    ASSERT_TRUE(UiTestDriver::tap(overlay->buttonOk.lock()));
    runUntilIdle();
    // The router is uninstalled before the assertions, so an early return from a failing ASSERT
    // cannot leave it installed for later tests.
    test::RouterDouble::uninstall();
    ASSERT_EQ(router->finished.size(), 1u);
    // The finish is recorded once, its result compared as its raw integer value. No URL is opened
    // even though a redirect is configured.
    EXPECT_EQ(static_cast<int>(router->finished[0].first), 2);
    EXPECT_TRUE(platform::Application::shared().openedURLs().empty());
}

TEST_F(ResultOverlayTest, OkAfterASuccessfulSessionRedirectsFirstThenFinalises) {
    configureRedirect(true, "bankapp://identified");
    // The bankapp scheme is made openable so the configured redirect can take place.
    platform::Application::shared().setCanOpenScheme("bankapp", true);
    std::vector<std::string> openedAtFinalise;
    auto overlay = std::make_shared<KavriResultOverlay>(
        true, true, "Done", false, FinishSession{.token = nullptr, .finalizeFinish = [&](bool result) {
                                                     finalized.push_back(result);
                                                     openedAtFinalise = platform::Application::shared().openedURLs();
                                                 }});
    test::OverlayScreen screen(overlay);
    ASSERT_TRUE(UiTestDriver::tap(overlay->buttonOk.lock()));
    EXPECT_EQ(finalized, std::vector<bool>{true});
    EXPECT_EQ(openedAtFinalise, std::vector<std::string>{"bankapp://identified"});
}

}  // namespace
}  // namespace kavri
