/*
 * Tests view animations on a manual clock. View::animate applies the final values at once, records
 * the duration, delay, curve, options and count of changed views, and runs the completion with
 * true after delay plus duration, or with false when the view's layer drops its animations.
 * AnimatedTouchTest builds a window holding a card with a button, plus a decoration and a close
 * button on the screen. It checks that a view changed by a running animation, with everything
 * inside it, takes no touch until the animation ends, unless the animation allows interaction or
 * was stopped, while the views around it keep answering.
 */
#include <gtest/gtest.h>

#include <optional>

#include "ManualClockFixture.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Layer.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "platform/ui/View.hpp"
#include "platform/ui/Window.hpp"

namespace kavri::platform {
namespace {

class AnimationTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // The recorded list belongs to the shared animator, so it is cleared for each test to read
        // its own animations from the front.
        Animator::shared().clearRecorded();
    }
    std::shared_ptr<View> view = std::make_shared<View>(Rect(0, 0, 100, 100));
};

TEST_F(AnimationTest, FinalValuesAtOnceCompletionAfterDelayPlusDuration) {
    std::optional<bool> finished;
    View::animate(
        0.3, 0.2, AnimationCurve::easeIn,
        [&] {
            view->setFrame({0, 100, 100, 100});
            view->setAlpha(0.5);
        },
        [&](bool f) { finished = f; });

    // The final values hold at once, before any time passes.
    EXPECT_EQ(view->frame(), Rect(0, 100, 100, 100));
    EXPECT_EQ(view->alpha(), 0.5);
    ASSERT_EQ(Animator::shared().recorded().size(), 1u);
    const RecordedAnimation& recorded = Animator::shared().recorded().front();
    EXPECT_EQ(recorded.duration, 0.3);
    EXPECT_EQ(recorded.delay, 0.2);
    EXPECT_EQ(recorded.curve, AnimationCurve::easeIn);
    EXPECT_EQ(recorded.changedViews, 1u);

    // 0.49 s is short of the 0.2 s delay plus 0.3 s duration; the next 0.01 s reaches 0.5 s and
    // the completion runs with true.
    advanceSeconds(0.49);
    EXPECT_FALSE(finished);
    advanceSeconds(0.01);
    EXPECT_EQ(finished, true);
}

TEST_F(AnimationTest, RemovingAnimationsInterruptsOnlyTheAnimationsOfThatView) {
    auto other = std::make_shared<View>();
    std::optional<bool> first, second;
    View::animate(
        1.0, [&] { view->setAlpha(0); }, [&](bool f) { first = f; });
    View::animate(
        1.0, [&] { other->setAlpha(0); }, [&](bool f) { second = f; });

    // Only the first view's animation is interrupted; runUntilIdle lets its completion run with
    // false while the other keeps running.
    view->layer()->removeAllAnimations();
    runUntilIdle();
    EXPECT_EQ(first, false);
    EXPECT_FALSE(second);

    first.reset();
    advanceSeconds(1.0);
    // After the full second the interrupted completion does not run again, the other ends with
    // true, and no animation is left running.
    EXPECT_FALSE(first) << "an interrupted completion runs once";
    EXPECT_EQ(second, true);
    EXPECT_EQ(Animator::shared().runningCount(), 0u);
}

TEST_F(AnimationTest, ZeroDurationCompletesOnTheNextTurnAndUnattributedChangesAreNotCounted) {
    std::optional<bool> finished;
    // Even a zero-duration animation completes only on the next run-loop turn, and a change made
    // inside performWithoutAnimation is not counted as a changed view.
    View::animate(
        0, 0, AnimationCurve::linear, [&] { Animator::shared().performWithoutAnimation([&] { view->setAlpha(0.2); }); },
        [&](bool f) { finished = f; });
    EXPECT_FALSE(finished);
    EXPECT_EQ(Animator::shared().recorded().back().changedViews, 0u);
    runUntilIdle();
    EXPECT_EQ(finished, true);
}

// A screen with a card that holds a button, and a decoration beside the card: what a running
// animation changes takes no touch until it ends, with everything inside it; its superviews,
// its siblings and the views around it go on answering.
class AnimatedTouchTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        Application::shared().reset();
        window = Window::make();
        window->makeKeyAndVisible();
        screen = std::make_shared<View>(window->bounds());
        window->addSubview(screen);
        card = std::make_shared<View>(Rect(0, 400, 375, 300));
        screen->addSubview(card);
        button = std::make_shared<Button>(Rect(20, 200, 335, 50));
        button->setTitle("Continue");
        button->addTarget(
            this, [this](Control&) { ++buttonTaps; }, touchUpInside);
        card->addSubview(button);
        decoration = std::make_shared<View>(Rect(20, 100, 335, 4));
        decoration->isUserInteractionEnabled = true;
        screen->addSubview(decoration);
        // A button of the screen itself, beside the card.
        close = std::make_shared<Button>(Rect(320, 50, 40, 40));
        close->addTarget(
            this, [this](Control&) { ++closeTaps; }, touchUpInside);
        screen->addSubview(close);
    }
    void TearDown() override {
        // Two seconds let every animation these tests start run out before the fixture is torn
        // down.
        advanceSeconds(2);
        ManualClockTest::TearDown();
    }
    /// The card slides in from below over 0.4 s, as an overlay's root view does.
    void slideCardIn(uint8_t options = animationOptionsNone) {
        // The card starts off screen at y 812, so the animation moves it up to y 400.
        card->setFrame({0, 812, 375, 300});
        View::animate(0.4, 0, AnimationCurve::easeOut, options, [this] { card->setFrame({0, 400, 375, 300}); });
    }

    /// One leg of a sweep that starts the next whenever one ends, while `sweeping` holds.
    void sweep(bool toRight) {
        View::animate(
            1.0,
            [this, toRight] {
                decoration->setFrame({toRight ? 200.0 : 20.0, 100, 135, 4});
            },
            [this, toRight](bool finished) {
                // Only a leg that finished starts the next, so clearing sweeping ends the loop
                // after the current leg.
                if (finished && sweeping) sweep(!toRight);
            });
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<View> screen, card, decoration;
    bool sweeping = true;
    std::shared_ptr<Button> button, close;
    int buttonTaps = 0;
    int closeTaps = 0;
};

TEST_F(AnimatedTouchTest, ATapOnAViewStillSlidingInLandsOnNothingAndOneAfterItHasArrivedIsTaken) {
    slideCardIn();
    advanceSeconds(0.05);
    EXPECT_TRUE(button->isInMotion());
    EXPECT_FALSE(button->isReachableByTouch());
    EXPECT_FALSE(UiTestDriver::tap(button)) << "the touch goes to the screen below, which answers nothing";
    EXPECT_EQ(buttonTaps, 0);
    EXPECT_TRUE(UiTestDriver::tap(close)) << "the card's superview and its other subviews take touches";
    EXPECT_EQ(closeTaps, 1);

    // 0.05 + 0.34 = 0.39 s is still short of the 0.4 s slide; the next 0.01 s ends it.
    advanceSeconds(0.34);
    EXPECT_FALSE(UiTestDriver::tap(button)) << "still moving 0.39 s in";
    advanceSeconds(0.01);
    EXPECT_FALSE(button->isInMotion());
    EXPECT_TRUE(UiTestDriver::tap(button));
    EXPECT_EQ(buttonTaps, 1);
}

TEST_F(AnimatedTouchTest, ALoopingDecorationNeverFreezesTheButtonsAroundIt) {
    sweep(true);
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(decoration->isInMotion());
        EXPECT_FALSE(screen->isInMotion());
        // Each tap falls at another point of the one-second sweep, but the button sits in the
        // card, not in the decoration, so it stays reachable.
        EXPECT_TRUE(UiTestDriver::tap(button));
        EXPECT_TRUE(UiTestDriver::tap(close));
        advanceSeconds(0.45);
    }
    EXPECT_EQ(buttonTaps, 5);
    EXPECT_EQ(closeTaps, 5);
    sweeping = false;
}

TEST_F(AnimatedTouchTest, AnAnimationThatAllowsInteractionOrHasStoppedKeepsTouches) {
    slideCardIn(allowUserInteraction);
    // With allowUserInteraction the card's button is not reported in motion and takes the tap
    // during the slide.
    EXPECT_EQ(Animator::shared().recorded().back().options, allowUserInteraction);
    EXPECT_FALSE(button->isInMotion());
    EXPECT_TRUE(UiTestDriver::tap(button));
    EXPECT_EQ(buttonTaps, 1);

    advanceSeconds(0.4);
    slideCardIn();
    EXPECT_FALSE(UiTestDriver::tap(button));
    card->layer()->removeAllAnimations();
    // The tap follows the removal with no run-loop turn between them, so the touch is taken before
    // the interrupted completion has run.
    EXPECT_TRUE(UiTestDriver::tap(button)) << "a stopped animation holds nothing, before its completion runs";
    EXPECT_EQ(buttonTaps, 2);

    // An animation that changed nothing on the card holds nothing there; nor does a change made
    // outside any animation.
    View::animate(0.4, [&] { close->setAlpha(0.9); });
    // The frame change made outside any animation marks nothing in motion, nor does the animation
    // of the close button's alpha.
    card->setFrame({0, 410, 375, 300});
    EXPECT_TRUE(UiTestDriver::tap(button));
    EXPECT_EQ(buttonTaps, 3);
}

}  // namespace
}  // namespace kavri::platform
