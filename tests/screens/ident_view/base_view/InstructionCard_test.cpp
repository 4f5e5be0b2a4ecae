/*
 * Tests KavriNewUserInstructionsView's timed progress bar, its scanning sweep and the look of each
 * state, driving time through the fixture's clock with advanceSeconds. A Listener stands in as the
 * card's delegate: it records finish and countedDown in the order they arrive and counts progress
 * updates. makeCard builds a 300 by 80 card, applies the four state texts and an optional
 * duration, and then attaches the fixture's listener. Tests read the progress value, the hidden
 * flags of the bar, the scanning track and the check mark, and the listener's record.
 */
#include <gtest/gtest.h>

#include "ViewsFixture.hpp"
#include "platform/ui/Animator.hpp"
#include "screens/ident_view/base_view/KavriNewUserInstructionsView.hpp"

namespace kavri {
namespace {

using State = KavriNewUserInstructionsView::UserInstructionState;

/// Records what the card tells its delegate.
class Listener : public KavriNewUserInstructionsViewDelegate {
public:
    void finish() override { events.push_back("finish"); }
    void onCountedDown() override { events.push_back("countedDown"); }
    // Every update must report a maximum of 1.0, so progress is always on a 0 to 1 scale.
    void onProgressBarUpdated(float progress, float max) override {
        ++updates;
        lastProgress = progress;
        EXPECT_EQ(max, 1.0f);
    }
    std::vector<std::string> events;
    int updates = 0;
    float lastProgress = 0;
};

class InstructionCardTest : public test::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        listener = std::make_shared<Listener>();
    }
    std::shared_ptr<KavriNewUserInstructionsView> makeCard(std::optional<float> duration) {
        auto card = KavriNewUserInstructionsView::make({0, 0, 300, 80});
        card->applyText("normal", "highlighted", "processing", "success", duration);
        card->delegate = listener;
        return card;
    }
    std::shared_ptr<Listener> listener;
};

TEST_F(InstructionCardTest, ProgressFillsOverItsDurationAndTellsTheDelegateATickLater) {
    auto card = makeCard(3.0f);
    card->setState(State::highlighted);
    card->startProgess();
    // The ticker runs every 0.1 s in single precision, a hair longer than 0.1 s.
    advanceSeconds(2.95);
    EXPECT_LT(card->progressView->progress(), 1.0);
    EXPECT_TRUE(listener->events.empty());
    advanceSeconds(0.06);
    EXPECT_EQ(card->progressView->progress(), 1.0);
    EXPECT_EQ(listener->updates, 30);
    EXPECT_TRUE(listener->events.empty());
    // The next tick, which delivers the delegate events, falls just past 3.10 s. So nothing
    // arrives until the clock reaches 3.12 s.
    advanceSeconds(0.09);
    EXPECT_TRUE(listener->events.empty());
    advanceSeconds(0.02);
    // countedDown must arrive before finish.
    EXPECT_EQ(listener->events, (std::vector<std::string>{"countedDown", "finish"}));
    advanceSeconds(5);
    EXPECT_EQ(listener->updates, 30);  // the timer is gone
}

TEST_F(InstructionCardTest, ProgressEventsStopWhileTheBarIsHidden) {
    auto card = makeCard(3.0f);
    card->startProgess();
    // 0.51 s covers 5 ticks.
    advanceSeconds(0.51);
    EXPECT_EQ(listener->updates, 5);
    // Hiding the bar stops the delegate updates, but the value keeps rising. After about 1.01 s of
    // a 3 s duration it is near 0.33.
    card->progressView->setHidden(true);
    advanceSeconds(0.5);
    EXPECT_EQ(listener->updates, 5);
    EXPECT_GT(card->progressView->progress(), 0.3);  // the bar still moved
}

TEST_F(InstructionCardTest, StartingAgainDoesNotRestartButStopThenStartBeginsFromZero) {
    auto card = makeCard(2.0f);
    card->startScanning();
    card->startProgess();
    advanceSeconds(0.5);
    const double before = card->progressView->progress();
    card->scanningContainerView->setHidden(false);
    card->startProgess();  // already running: only the indicators change
    EXPECT_EQ(card->progressView->progress(), before);
    // The second start is already running, yet it still hides the scanning track and shows the
    // bar.
    EXPECT_TRUE(card->scanningContainerView->isHidden());
    EXPECT_FALSE(card->progressView->isHidden());

    card->stopProgess();
    advanceSeconds(0.5);
    EXPECT_EQ(card->progressView->progress(), before);  // stopped: the bar keeps its value
    card->startProgess();
    EXPECT_EQ(card->progressView->progress(), 0.0);
    advanceSeconds(0.11);
    // With a 2 s duration one 0.1 s tick adds 0.1 / 2 = 0.05, and 0.11 s covers exactly one tick.
    EXPECT_NEAR(card->progressView->progress(), 0.05, 1e-6);
}

TEST_F(InstructionCardTest, WithoutADurationStartingProgressDoesNothing) {
    auto card = makeCard(std::nullopt);
    card->startScanning();
    card->startProgess();
    // Without a duration the card stays in scanning mode: the track is visible and the bar hidden.
    EXPECT_FALSE(card->isProgressing());
    EXPECT_FALSE(card->scanningContainerView->isHidden());
    EXPECT_TRUE(card->progressView->isHidden());
    advanceSeconds(1);
    EXPECT_EQ(listener->updates, 0);
}

TEST_F(InstructionCardTest, ADurationOfZeroOrLessFillsTheBarAtOnce) {
    // A zero and a negative duration both fill the bar on start; the delegate events follow after
    // one tick.
    for (float duration : {0.0f, -2.0f}) {
        SCOPED_TRACE(duration);
        // The same listener serves every iteration, so its events are cleared each time.
        listener->events.clear();
        auto card = makeCard(duration);
        card->startProgess();
        EXPECT_EQ(card->progressView->progress(), 1.0);
        advanceSeconds(0.11);
        EXPECT_EQ(listener->events, (std::vector<std::string>{"countedDown", "finish"}));
    }
}

TEST_F(InstructionCardTest, ReleasedCardStopsItsTimer) {
    auto card = makeCard(3.0f);
    card->startProgess();
    advanceSeconds(0.31);
    // Once the test drops its reference the card must be gone, so the running timer holds no
    // owning reference to it.
    std::weak_ptr<KavriNewUserInstructionsView> weak = card;
    card.reset();
    EXPECT_TRUE(weak.expired());
    advanceSeconds(5);
    // 0.31 s gave 3 updates before the release and none after. No scheduled work remains on the
    // clock.
    EXPECT_EQ(listener->updates, 3);
    EXPECT_EQ(clock->scheduledCount(), 0u);
}

TEST_F(InstructionCardTest, ScanningSweepsUntilStoppedAndFinishesItsCurrentLeg) {
    auto card = makeCard(std::nullopt);
    card->layoutIfNeeded();
    auto& animator = platform::Animator::shared();
    // Earlier recordings are cleared so that only the sweep's animations are counted.
    animator.clearRecorded();
    card->startScanning();
    // The first leg takes 1.5 s and ends with the scanning view against the container's right
    // edge. The second leg starts at 1.5 s and returns it to x = 0.
    ASSERT_EQ(animator.recorded().size(), 1u);
    EXPECT_DOUBLE_EQ(animator.recorded()[0].duration, 1.5);
    EXPECT_DOUBLE_EQ(card->scanningView->frame().maxX(), card->scanningContainerView->bounds().width());
    advanceSeconds(1.5);
    EXPECT_EQ(animator.recorded().size(), 2u);
    EXPECT_DOUBLE_EQ(card->scanningView->frame().minX(), 0);
    advanceSeconds(0.7);
    // Stopping at 2.2 s falls within the second leg, which runs from 1.5 s to 3.0 s. That leg
    // finishes, and no third leg is recorded afterwards.
    card->stopScanning();
    advanceSeconds(0.8);  // the leg under way ends here
    advanceSeconds(3);
    EXPECT_EQ(animator.recorded().size(), 2u);
}

TEST_F(InstructionCardTest, StylesShowTheirTextColoursAndIndicator) {
    struct Case {
        std::optional<float> duration;
        State state;
        std::string text;
        KavriStyle::Color textColor, background;
        bool progressShown, trackShown, checkShown;
    };
    using Role = KavriStyle::Color;
    // A highlighted card with a duration shows the bar; without a duration it shows the track.
    // Processing also shows the track, normal shows neither, and success shows the check mark with
    // the confirmation colour on white.
    const Case cases[] = {
        {3.0f, State::highlighted, "highlighted", Role::White, Role::Primary, true, false, false},
        {std::nullopt, State::highlighted, "highlighted", Role::White, Role::Primary, false, true, false},
        {std::nullopt, State::processing, "processing", Role::White, Role::Primary, false, true, false},
        {3.0f, State::normal, "normal", Role::Text, Role::White, false, false, false},
        {std::nullopt, State::success, "success", Role::Confirmation, Role::White, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + (c.duration ? " with duration" : ""));
        auto card = makeCard(c.duration);
        // Both indicators are hidden first, so only setState decides which ones are shown.
        card->progressView->setHidden(true);
        card->scanningContainerView->setHidden(true);
        card->setState(c.state);
        EXPECT_EQ(card->centerText->text(), c.text);
        EXPECT_EQ(card->centerText->textColor(), KavriStyle::color(c.textColor));
        EXPECT_EQ(card->backgroundView->backgroundColor(), KavriStyle::color(c.background));
        EXPECT_EQ(!card->progressView->isHidden(), c.progressShown);
        EXPECT_EQ(!card->scanningContainerView->isHidden(), c.trackShown);
        // The built-in check-mark animation stands in for the static image.
        ASSERT_TRUE(card->isUsingJsonCheckMark());
        EXPECT_EQ(!card->lottieCheckMarkView()->isHidden(), c.checkShown);
        EXPECT_TRUE(card->successImageView->isHidden());
    }
}

TEST_F(InstructionCardTest, LongTextMakesTheTextTaller) {
    auto card = makeCard(std::nullopt);
    card->setState(State::normal);
    // The one-line height is taken with the short "normal" text. Thirty copies of "longer " make
    // 210 characters, which wrap over several lines in a 300-point card.
    const double oneLine = card->centerTextHeight->constant();
    std::string longText;
    for (int i = 0; i < 30; ++i) longText += "longer ";
    card->applyText(longText, "", "", "", std::nullopt);
    card->setState(State::normal);
    EXPECT_GT(card->centerTextHeight->constant(), 2 * oneLine);
    // setState sets the label's frame height to the constraint's constant with no layout pass in
    // between.
    EXPECT_DOUBLE_EQ(card->centerText->frame().height(), card->centerTextHeight->constant());
}

}  // namespace
}  // namespace kavri
