/*
 * Drives the security-feature composite overlay against the security, segmentation and
 * classification service classes, using a recording sender, a fake camera, a listening tracker, a
 * router double and an analytics capture, all on the fixture's test clock. Each test shows the
 * screen the way the presenter does: createView, add to the window, onShow, layout. It takes the
 * screen off by removing the root and then calling cleanup. The tests pin the seven-second hint
 * cycle with its fade, the progress bar derived from the service countdown, the tracker listener
 * and loading animation, the screen's four children, and one timing event per showing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "AnalyticsCapture.hpp"
#include "FakeCaptureService.hpp"
#include "ListeningTracker.hpp"
#include "RecordingSender.hpp"
#include "RouterDouble.hpp"
#include "platform/ui/Animator.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/KavriOverlayFactory.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "screens/ident_view/security/KavriSecurityCompositeOverlay.hpp"
#include "services/KavriClassificationService.hpp"
#include "services/KavriSecurityService.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/system/KavriDataCenter.hpp"
#include "services/system/KavriTrackingService.hpp"
#include "tests/support/ViewsFixture.hpp"

namespace kavri {
namespace {

using Keys = KavriTextService::Keys;

class SecurityFeatureScreenTest : public test::ViewsTest {
protected:
    // sender, camera and tracker are set by their member initialisers before SetUp runs, so
    // makeService can use them. The service must exist before makeScreen, which takes it.
    void SetUp() override {
        ViewsTest::SetUp();
        analytics = std::make_unique<test::AnalyticsCapture>();
        router = test::RouterDouble::install();
        window = platform::Window::make();
        security = makeService();
        screen = makeScreen(security);
        bubbles = {text(Keys::kavri_platform_securityfeature_v5_header_step1),
                   text(Keys::kavri_platform_securityfeature_v5_header_step2)};
        titles = {text(Keys::kavri_platform_securityfeature_v5_title_step1),
                  text(Keys::kavri_platform_securityfeature_v5_title_step2)};
        bodies = {text(Keys::kavri_platform_securityfeature_v5_message_step1),
                  text(Keys::kavri_platform_securityfeature_v5_message_step2)};
    }
    // Releases in the reverse order of SetUp: the screen before the router double is uninstalled,
    // and the analytics capture before the base TearDown.
    void TearDown() override {
        screen.reset();
        test::RouterDouble::uninstall();
        analytics.reset();
        ViewsTest::TearDown();
    }

    std::shared_ptr<KavriSecurityService> makeService() {
        auto dataCenter = std::make_shared<KavriDataCenter>();
        auto segmentation = std::make_shared<KavriSegmentationService>(sender, dataCenter, camera);
        auto classification = std::make_shared<KavriClassificationService>(sender, segmentation, camera);
        return std::make_shared<KavriSecurityService>(sender, dataCenter, segmentation, classification, camera,
                                                      tracker);
    }
    // Both factories copy the fixture's pointers, so whenever the screen asks, it gets the same
    // tracker and camera the tests inspect.
    std::shared_ptr<KavriSecurityCompositeOverlay> makeScreen(std::shared_ptr<KavriSecurityService> service) {
        return std::make_shared<KavriSecurityCompositeOverlay>(
            std::move(service), [tracker = tracker] { return tracker; }, [camera = camera] { return camera; });
    }

    /// One showing as the presenter makes it.
    void show() {
        root = screen->createView(window->bounds());
        window->addSubview(root);
        screen->onShow(security);
        window->layoutIfNeeded();
    }
    // After this, the tests expect no timer, bar refresh or tracker listener of that showing to
    // remain.
    void takeOff() {
        root->removeFromSuperview();
        screen->cleanup();
    }

    // These accessors read through the screen's current child views. bubble() returns a new object
    // at each hint change, which AReShownScreenRunsExactlyOneCycle uses to count hints.
    std::shared_ptr<KavriBubbleView> bubble() const { return screen->trackingFrameOverlay->bubbleView; }
    std::optional<std::string> title() const { return screen->infoBottomOverlay->bottomView->title(); }
    std::optional<std::string> message() const { return screen->infoBottomOverlay->bottomView->message(); }
    double progress() const { return screen->infoBottomOverlay->bottomView->progressBarView->progress(); }

    static std::string text(Keys key) { return KavriTextService::shared().text(key); }
    // The hint texts of the built-in table, read once the fixture has reset it.
    std::vector<std::string> bubbles;
    std::vector<std::string> titles;
    std::vector<std::string> bodies;

    std::shared_ptr<test::RecordingSender> sender = std::make_shared<test::RecordingSender>();
    std::shared_ptr<test::FakeCaptureService> camera = std::make_shared<test::FakeCaptureService>();
    std::shared_ptr<test::ListeningTracker> tracker = std::make_shared<test::ListeningTracker>();
    std::shared_ptr<KavriSecurityService> security;
    std::shared_ptr<KavriSecurityCompositeOverlay> screen;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::View> root;
    std::shared_ptr<test::RouterDouble> router;
    std::unique_ptr<test::AnalyticsCapture> analytics;
};

// The cycle has a 14 s period: each hint holds for 7 s, and its bubble starts a 0.5 s fade 3 s in.
// For example, at 10.0 s hint 1 has been shown since 7.0 s and its fade starts, so the headless
// animator already reports alpha 0. At 14.0 s hint 0 returns with a new, opaque bubble.
TEST_F(SecurityFeatureScreenTest, HintsFollowTheSevenSecondCycle) {
    struct Step {
        double at;             // seconds since the showing
        int bubbleHint;        // hint whose text the bubble holds
        double bubbleAlpha;    // the animator applies a fade's end value at once
        int cardHint;          // hint on the bottom card
        bool fadeJustStarted;  // a 0.5 s fade was asked for at this instant
    };
    const std::vector<Step> steps = {
        {0.0, 0, 1, 0, false},  {2.9, 0, 1, 0, false},  {3.0, 0, 0, 0, true},  {3.4, 0, 0, 0, false},
        {6.9, 0, 0, 0, false},  {7.0, 1, 1, 1, false},  {9.9, 1, 1, 1, false}, {10.0, 1, 0, 1, true},
        {13.9, 1, 0, 1, false}, {14.0, 0, 1, 0, false}, {17.0, 0, 0, 0, true}, {21.0, 1, 1, 1, false},
    };
    show();
    double now = 0;
    for (const auto& step : steps) {
        // Cleared before each advance, so the recorded list holds only animations asked for since
        // the previous step. At 3.4 s, therefore, the fade from 3.0 s is no longer seen.
        platform::Animator::shared().clearRecorded();
        // The step is the difference of two absolute times, so the clock ends on step.at itself.
        advance(platform::seconds(step.at) - platform::seconds(now));
        now = step.at;
        SCOPED_TRACE(step.at);
        ASSERT_TRUE(bubble());
        EXPECT_EQ(bubble()->message(), bubbles[step.bubbleHint]);
        EXPECT_EQ(bubble()->isIconHidden(), true);
        EXPECT_FALSE(bubble()->isHidden());
        EXPECT_EQ(bubble()->alpha(), step.bubbleAlpha);
        EXPECT_EQ(title(), titles[step.cardHint]);
        EXPECT_EQ(message(), bodies[step.cardHint]);
        const auto& recorded = platform::Animator::shared().recorded();
        // A fade is recognised as a 0.5 s animation that changed exactly one view.
        const bool faded = std::any_of(recorded.begin(), recorded.end(), [](const auto& animation) {
            return animation.duration == 0.5 && animation.changedViews == 1;
        });
        EXPECT_EQ(faded, step.fadeJustStarted);
    }
}

TEST_F(SecurityFeatureScreenTest, TheFirstHintReplacesTheCardsOwnTextsWithinTheShowing) {
    // Before showing, the card holds the v4 title; the checks after show pin that the step1 texts
    // come with onShow and not with construction.
    ASSERT_EQ(screen->infoBottomOverlay->title, text(Keys::kavri_platform_securityfeature_v4_title));
    show();
    EXPECT_EQ(title(), titles[0]);
    EXPECT_EQ(message(), bodies[0]);
    // The bubble messages are both header texts, in step order.
    EXPECT_EQ(screen->bubbleMessages, bubbles);
}

TEST_F(SecurityFeatureScreenTest, ProgressFollowsTheServiceCountdown) {
    struct Case {
        const char* name;
        int64_t countdownInterval;
        bool countdownStarted;
        double secondsSinceStart;  // when the bar is refreshed
        double progress;
    };
    // Worked values: 15 s of 30 s gives 0.5; 4 s of 12 s gives 1/3; 45 s of 30 s is clamped to 1;
    // a time 5 s before the start gives 0; a 0 s interval gives 0; and an unstarted countdown
    // gives 0 however much time has passed.
    const std::vector<Case> cases = {
        {"before the countdown", 30, false, 15, 0.0}, {"half", 30, true, 15, 0.5},
        {"a third of 12 s", 12, true, 4, 1.0 / 3},    {"overflow", 30, true, 45, 1.0},
        {"clock set back", 30, true, -5, 0.0},        {"no countdown length", 0, true, 15, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh service and screen, so no countdown or showing is carried over
        // from an earlier case.
        security = makeService();
        screen = makeScreen(security);
        security->setCountdownInterval(c.countdownInterval);
        // Taken just before the countdown starts; the wall-clock offsets below are measured from
        // it.
        const uint64_t start = platform::wallClockMillis();
        if (c.countdownStarted) security->startCountingDownTimer();
        show();
        // The next refresh comes one second after the showing.
        clock->setWallMillis(uint64_t(int64_t(start) + int64_t(c.secondsSinceStart * 1000) - 1000));
        // The wall clock above was computed in int64_t, so the negative offset of the
        // clock-set-back case (start − 5000 − 1000) is applied before casting back. This
        // one-second advance then brings the refresh to start plus secondsSinceStart.
        advanceSeconds(1);
        EXPECT_NEAR(progress(), c.progress, 1e-6);
        // Each case ends its showing, so the next case's screen starts without this one's timers.
        takeOff();
    }
}

// With a 10 s countdown, the bar reads second / 10 after each one-second step and stays at 1.0 at
// seconds 11 and 12. The refresh keeps running after the countdown is full, with the value
// clamped.
TEST_F(SecurityFeatureScreenTest, TheBarRefreshesEverySecondWhileShown) {
    security->setCountdownInterval(10);
    security->startCountingDownTimer();
    show();
    EXPECT_EQ(progress(), 0.0);
    for (int second = 1; second <= 12; ++second) {
        advanceSeconds(1);
        EXPECT_NEAR(progress(), std::min(1.0, second / 10.0), 1e-6) << second;
    }
}

// The first showing runs 5 s and is cleaned up; the second showing must restart the cycle from
// hint 0 at its own time 0.
TEST_F(SecurityFeatureScreenTest, AReShownScreenRunsExactlyOneCycle) {
    show();
    advanceSeconds(5);
    takeOff();
    security->setCountdownInterval(20);
    security->startCountingDownTimer();
    show();
    // Every new bubble is one hint shown; two interleaved cycles would show one every 3.5 s.
    std::vector<std::pair<double, std::string>> shown{{0.0, *bubble()->message()}};
    // A hint is counted whenever bubble() returns a different object from the last one seen.
    auto last = bubble();
    // Tenths from 0.1 s to 41.9 s. The switch due at 42.0 s falls outside the loop, leaving six
    // changes. By the end, 41.9 s into the 20 s countdown has filled the bar.
    for (int tenth = 1; tenth < 420; ++tenth) {
        advance(platform::seconds(tenth / 10.0) - platform::seconds((tenth - 1) / 10.0));
        if (bubble() != last) {
            last = bubble();
            shown.emplace_back(tenth / 10.0, *last->message());
        }
    }
    const std::vector<std::pair<double, std::string>> expected = {{0.0, bubbles[0]},  {7.0, bubbles[1]},
                                                                  {14.0, bubbles[0]}, {21.0, bubbles[1]},
                                                                  {28.0, bubbles[0]}, {35.0, bubbles[1]}};
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_NEAR(shown[i].first, expected[i].first, 1e-6) << i;
        EXPECT_EQ(shown[i].second, expected[i].second) << i;
    }
    // The second showing's bar counts from the service's countdown, not from the first showing.
    EXPECT_EQ(progress(), 1.0);
}

// After takeOff the listener is gone. The countdown started later, and 30 s of clock, change
// neither the bubble, its alpha nor the bar, which shows that the cycle and the refresh have
// stopped.
TEST_F(SecurityFeatureScreenTest, CleanupEndsTheCycleTheRefreshAndTheTrackerListener) {
    show();
    EXPECT_EQ(tracker->listenerCount(), 1u);
    advanceSeconds(1.5);
    takeOff();
    EXPECT_EQ(tracker->listenerCount(), 0u);
    EXPECT_FALSE(screen->isShowingProgressBar);
    const auto lastBubble = bubble();
    security->setCountdownInterval(10);
    security->startCountingDownTimer();
    advanceSeconds(30);
    EXPECT_EQ(bubble(), lastBubble);
    EXPECT_EQ(bubble()->alpha(), 1.0) << "no fade after the clean-up";
    EXPECT_EQ(progress(), 0.0);
    // A result that arrives after the clean-up reaches nobody.
    tracker->deliver(true);
    // A tracker result delivered after cleanup must leave the loading animation off.
    runUntilIdle();
    EXPECT_FALSE(screen->isShowingLoading());
    // Showing twice keeps one listener.
    show();
    // A second show without a takeOff in between still leaves exactly one listener registered.
    show();
    EXPECT_EQ(tracker->listenerCount(), 1u);
}

// Loading is shown exactly while the delivered frame is held, and the animation view is hidden
// otherwise.
TEST_F(SecurityFeatureScreenTest, TrackedFramesShowTheLoadingAnimationWhileTheDocumentIsHeld) {
    show();
    std::shared_ptr<platform::AnimationView> shownIndicator;
    for (const bool held : {true, true, true, false, false, true, false}) {
        tracker->deliver(held);
        runUntilIdle();
        EXPECT_EQ(screen->isShowingLoading(), held);
        ASSERT_TRUE(screen->loadingAnimationView());
        EXPECT_EQ(screen->loadingAnimationView()->isHidden(), !held);
        // A run of held frames shows the animation once.
        if (held && shownIndicator) {
            EXPECT_EQ(screen->loadingAnimationView(), shownIndicator);
        }
        // Reset on each unheld frame, so the sameness check compares only within one run of held
        // frames.
        shownIndicator = held ? screen->loadingAnimationView() : nullptr;
    }
    // A result still queued when the screen goes does nothing.
    tracker->deliver(true);
    // A delivery is left queued, then the screen is taken off and released before the queue runs;
    // the test passes if the run does nothing.
    takeOff();
    screen.reset();
    runUntilIdle();
}

// The factory's composite carries the same security service. The screen's children are, in order,
// the tracking frame, the bottom card, the flashlight overlay and the abort overlay.
TEST_F(SecurityFeatureScreenTest, ChildrenTorchAndCloseButtonAnswerTapsAboveTheCard) {
    KavriOverlayFactory factory;
    auto made = std::dynamic_pointer_cast<KavriSecurityCompositeOverlay>(factory.securityComposite(security));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->securityService, security);
    const auto& children = screen->children();
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[0], screen->trackingFrameOverlay);
    EXPECT_EQ(children[1], screen->infoBottomOverlay);
    auto torch = std::dynamic_pointer_cast<KavriFlashlightOverlay>(children[2]);
    auto close = std::dynamic_pointer_cast<KavriAbortOverlay>(children[3]);
    ASSERT_TRUE(torch && close);

    // Set before show, so the progress bar's tint must come from the primary style colour at show
    // time.
    KavriStyle::setColor(KavriStyle::Color::Primary, 0x2255AA);
    show();
    EXPECT_EQ(screen->infoBottomOverlay->bottomView->progressBarView->progressTintColor,
              KavriStyle::color(KavriStyle::Color::Primary));
    // The flashlight overlay uses either its Lottie button or its plain one, held weakly, so the
    // tap goes to whichever exists.
    auto torchButton = torch->isUsingLottieFlash ? std::static_pointer_cast<platform::View>(torch->lottieFlashButton)
                                                 : std::static_pointer_cast<platform::View>(torch->flashButton.lock());
    ASSERT_TRUE(torchButton);
    EXPECT_TRUE(platform::UiTestDriver::tap(torchButton));
    EXPECT_TRUE(camera->torch);
    std::shared_ptr<platform::View> closeButton = close->lottieCloseButton();
    if (!closeButton) closeButton = close->iconImage.lock();
    ASSERT_TRUE(closeButton);
    EXPECT_TRUE(platform::UiTestDriver::tap(closeButton));
    // The close tap records one abort popup request with false and leaves the root in the window.
    EXPECT_EQ(router->abortPopups, std::vector<bool>{false});
    EXPECT_TRUE(root->superview()) << "the close button only asks";
}

// Each show/takeOff pair logs one timing event, so two showings give two.
TEST_F(SecurityFeatureScreenTest, EachShowingTimesTheStepUntilItsCleanup) {
    show();
    takeOff();
    show();
    takeOff();
    EXPECT_EQ(analytics->events(), (std::vector<std::string>{"TS_Security feature step", "TS_Security feature step"}));
}

}  // namespace
}  // namespace kavri
