/*
 * Drives KavriFinishOverlay through its texts, the timing of its review request, its redirect on
 * finishing and its exit paths. It uses the FinishTest fixture's manual clock, recorded review
 * requests, opened URLs and analytics. Each overlay's session reads the fixture's token and
 * appends to finalized, so tests read finalized to see how the screen ended. Time moves only
 * through advanceSeconds and runUntilIdle, which makes delays such as the slide-up and the rating
 * wait exact.
 */
#include "screens/finish/KavriFinishOverlay.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "FinishFixture.hpp"
#include "ManualClockFixture.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "tests/support/OverlayScreen.hpp"

namespace kavri {
namespace {

using platform::StoreReviewController;

class FinishOverlayTest : public test::FinishTest {
protected:
    // Defaults to a successful session.
    std::shared_ptr<KavriFinishOverlay> make(bool result = true) {
        return std::make_shared<KavriFinishOverlay>(result, session());
    }
    static void tapFinish(const KavriFinishOverlay& overlay) {
        // ASSERT inside a helper only leaves the helper, so a failed tap does not stop the calling
        // test.
        ASSERT_TRUE(platform::UiTestDriver::tap(overlay.buttonClose.lock()));
    }
};

TEST_F(FinishOverlayTest, ShowsTheServerTextsAndTheTokenWhichNeverReachesTheLog) {
    KavriTextService::shared().importTexts({{"kavri.platform.finished.v3.title", "All done"},
                                            {"kavri.platform.finished.v3.message", "Your identity was verified."},
                                            {"kavri.platform.finished.v3.ident.id", "Your reference"}});
    test::LogCapture log;
    auto overlay = make();
    test::OverlayScreen screen(overlay);
    advanceSeconds(1);

    struct Expected {
        std::shared_ptr<platform::Label> label;
        std::string text;
        double size;
    };
    // Expected point sizes are 24 for the title and 18 for the other three labels.
    for (const auto& [label, text, size] : {Expected{overlay->centerText.lock(), "All done", 24},
                                            Expected{overlay->messageText.lock(), "Your identity was verified.", 18},
                                            Expected{overlay->identIDText.lock(), "Your reference", 18},
                                            Expected{overlay->tokenText.lock(), token, 18}}) {
        ASSERT_TRUE(label) << text;
        EXPECT_EQ(label->text(), text);
        EXPECT_DOUBLE_EQ(label->font().pointSize, size) << text;
        EXPECT_TRUE(platform::UiTestDriver::isVisible(*label)) << text;
    }
    // A key without a server text shows the key.
    EXPECT_EQ(overlay->buttonClose.lock()->title(platform::stateNormal), "kavri_platform_finished_v3_finishButton");
    // The built-in finish animation plays over the check mark's place.
    EXPECT_TRUE(overlay->checkmark.lock()->isHidden());
    ASSERT_TRUE(overlay->checkmarkAnimation());
    EXPECT_EQ(overlay->checkmarkAnimation()->frame(), overlay->checkmark.lock()->frame());
    EXPECT_TRUE(platform::UiTestDriver::isVisible(*overlay->checkmarkAnimation()));
    // The screen has no close control: the cross and the animated button over it stay hidden.
    EXPECT_TRUE(overlay->closeImage.lock()->isHidden());
    EXPECT_FALSE(overlay->closeImage.lock()->isUserInteractionEnabled);
    ASSERT_TRUE(overlay->lottieCloseButton());
    EXPECT_FALSE(platform::UiTestDriver::isVisible(*overlay->lottieCloseButton()));

    tapFinish(*overlay);
    // Lets the work queued by the tap run before finalized is read.
    runUntilIdle();
    EXPECT_EQ(finalized, std::vector<bool>{true});
    // Every captured log line is scanned, so the token must appear in none of them.
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

// Each case sets the host list, the feature, the wait and whether the prompt exists. The request
// is expected at slide-up plus wait: 1000 ms gives 1.4 s and 2500 ms gives 2.9 s.
TEST_F(FinishOverlayTest, AsksForAReviewAfterTheSlideUpAndTheRatingWaitWhenTheHostOrTheFeatureWantsIt) {
    struct Case {
        const char* name;
        bool hostListed;
        bool featureOn;
        int64_t waitMillis;
        bool promptAvailable;
        std::optional<double> expectedAfter;  // seconds after showing; none: never asked
    };
    // Slide-up time in seconds that every expected moment starts from.
    const double slide = 0.4;
    for (const auto& c : {
             // The absurd wait is int64 max milliseconds, expected at 0.4 + 3600 = 3600.4 s.
             Case{"host listed, feature off", true, false, 1000, true, slide + 1.0},
             Case{"feature on, empty list, no wait", false, true, 0, true, slide},
             Case{"feature on, 2.5 s wait", false, true, 2500, true, slide + 2.5},
             // The server's wait is held to an hour; nothing overflows the clock into asking at once.
             Case{"feature on, an absurd wait", false, true, std::numeric_limits<int64_t>::max(), true, slide + 3600},
             Case{"neither", false, false, 1000, true, std::nullopt},
             Case{"a system without the prompt", true, true, 1000, false, std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        // Reset per case so requests from the previous case do not count.
        StoreReviewController::reset();
        StoreReviewController::setAvailable(c.promptAvailable);
        KavriSDK::shared().config().reset();
        // Writes the host's bundle identifier so the app list set below can match it.
        useHostIdentifier("org.example.bank");
        if (c.hostListed) KavriSDK::shared().config().setRatingEnabledAppList({"org.example.bank"}, false);
        if (c.featureOn) KavriSDK::shared().config().enableFeature(KavriSDKFeature::RATING_AFTER_SUCCESS);
        KavriSDK::shared().config().setRatingWaitingTime(c.waitMillis);

        // The result does not matter: a failed session's screen asks the same.
        for (bool result : {true, false}) {
            StoreReviewController::reset();
            StoreReviewController::setAvailable(c.promptAvailable);
            // Taken per overlay because the manual clock keeps running across iterations and
            // cases.
            const auto shownAt = clock->now();
            auto overlay = make(result);
            test::OverlayScreen screen(overlay);
            if (c.expectedAfter) {
                // Stopping 0.05 s short shows the request is not early; the following 5 s then
                // passes the due moment.
                advanceSeconds(*c.expectedAfter - 0.05);
                EXPECT_TRUE(StoreReviewController::requests().empty()) << "asked too early";
            }
            advanceSeconds(5);
            if (!c.expectedAfter) {
                EXPECT_TRUE(StoreReviewController::requests().empty());
                continue;
            }
            // Exactly one request, made at exactly the expected offset from showing.
            ASSERT_EQ(StoreReviewController::requests().size(), 1u);
            EXPECT_EQ(StoreReviewController::requests()[0] - shownAt, platform::seconds(*c.expectedAfter));
        }
    }
}

// The wait is 3 s. Finishing at 1 s must finalise at once, and once the scope ends the pending
// request must never fire.
TEST_F(FinishOverlayTest, FinishingBeforeTheRatingWaitEndsFinalisesAndAScreenReleasedMeanwhileAsksNothing) {
    KavriSDK::shared().config().enableFeature(KavriSDKFeature::RATING_AFTER_SUCCESS);
    KavriSDK::shared().config().setRatingWaitingTime(3000);
    {
        auto overlay = make();
        test::OverlayScreen screen(overlay);
        advanceSeconds(1);
        tapFinish(*overlay);
        EXPECT_EQ(finalized, std::vector<bool>{true});
    }  // the session's shutdown releases the screen before the wait ends
    // Five seconds passes the 3.4 s mark where the request would have been due.
    advanceSeconds(5);
    EXPECT_TRUE(StoreReviewController::requests().empty());
}

// A web link opens even when the host scheme is not openable, and a deep link needs its scheme
// openable. An empty link, a non-URL, the feature off or a failed session opens nothing. Every
// case still finalises with its own result.
TEST_F(FinishOverlayTest, FinishOpensTheRedirectLinkOnlyWhenEveryConditionHoldsAndAlwaysFinalises) {
    struct Case {
        const char* name;
        bool result;
        bool featureOn;
        std::string link;
        bool hostSchemeOpenable;
        bool opened;
    };
    for (const auto& c : {
             Case{"web link", true, true, "https://bank.test/done", false, true},
             Case{"deep link into the host", true, true, "bankapp://identified", true, true},
             Case{"link the system cannot open", true, true, "bankapp://identified", false, false},
             Case{"empty link", true, true, "", true, false},
             Case{"not a URL", true, true, "bank app done", true, false},
             Case{"feature off", true, false, "https://bank.test/done", true, false},
             Case{"failed session", false, true, "https://bank.test/done", true, false},
         }) {
        SCOPED_TRACE(c.name);
        platform::Application::shared().reset();
        // Only the "bankapp" scheme is declared here; the https case does not depend on it.
        platform::Application::shared().setCanOpenScheme("bankapp", c.hostSchemeOpenable);
        KavriSDK::shared().config().reset();
        configureRedirect(c.featureOn, c.link);
        // Cleared so each case's finalize check sees only its own call.
        finalized.clear();

        auto overlay = make(c.result);
        test::OverlayScreen screen(overlay);
        advanceSeconds(1);
        tapFinish(*overlay);
        runUntilIdle();
        EXPECT_EQ(platform::Application::shared().openedURLs(),
                  c.opened ? std::vector<std::string>{c.link} : std::vector<std::string>{});
        EXPECT_EQ(finalized, std::vector<bool>{c.result});
    }
}

// Calls each of the three handlers directly. The finalize callback copies the analytics events
// when it runs, so the check shows the events were recorded before finalising.
TEST_F(FinishOverlayTest, EveryWayOutEndsTheTimedEventAndTheAnalyticsSessionBeforeFinalising) {
    using Action = void (KavriFinishOverlay::*)(platform::Object*);
    for (Action action : {&KavriFinishOverlay::onCloseClick, &KavriFinishOverlay::onCancelButtonClicked,
                          &KavriFinishOverlay::onTappedLottieCloseButton}) {
        // A fresh capture per handler so the previous handler's events are not counted.
        analytics = std::make_unique<test::AnalyticsCapture>();
        finalized.clear();
        std::vector<std::string> eventsAtFinalise;
        auto overlay = std::make_shared<KavriFinishOverlay>(true, FinishSession{.token = [] { return std::string(); },
                                                                                .finalizeFinish =
                                                                                    [&](bool result) {
                                                                                        finalized.push_back(result);
                                                                                        eventsAtFinalise =
                                                                                            analytics->events();
                                                                                    }});
        test::OverlayScreen screen(overlay);
        advanceSeconds(1);
        ((*overlay).*action)(nullptr);
        EXPECT_EQ(finalized, std::vector<bool>{true});
        // The shown event, the timed screen event and the button click, in that order.
        EXPECT_EQ(eventsAtFinalise,
                  (std::vector<std::string>{"Finish screen shown", "TS_Finish Screen", "Finish Button Click"}));
    }
}

}  // namespace
}  // namespace kavri
