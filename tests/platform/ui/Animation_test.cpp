#include <gtest/gtest.h>

#include <optional>

#include "ManualClockFixture.hpp"
#include "platform/ui/View.hpp"

namespace kavri::platform {
namespace {

class AnimationTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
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

    EXPECT_EQ(view->frame(), Rect(0, 100, 100, 100));
    EXPECT_EQ(view->alpha(), 0.5);
    ASSERT_EQ(Animator::shared().recorded().size(), 1u);
    const RecordedAnimation& recorded = Animator::shared().recorded().front();
    EXPECT_EQ(recorded.duration, 0.3);
    EXPECT_EQ(recorded.delay, 0.2);
    EXPECT_EQ(recorded.curve, AnimationCurve::easeIn);
    EXPECT_EQ(recorded.changedViews, 1u);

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

    view->layer()->removeAllAnimations();
    runUntilIdle();
    EXPECT_EQ(first, false);
    EXPECT_FALSE(second);

    first.reset();
    advanceSeconds(1.0);
    EXPECT_FALSE(first) << "an interrupted completion runs once";
    EXPECT_EQ(second, true);
    EXPECT_EQ(Animator::shared().runningCount(), 0u);
}

TEST_F(AnimationTest, ZeroDurationCompletesOnTheNextTurnAndUnattributedChangesAreNotCounted) {
    std::optional<bool> finished;
    View::animate(
        0, 0, AnimationCurve::linear, [&] { Animator::shared().performWithoutAnimation([&] { view->setAlpha(0.2); }); },
        [&](bool f) { finished = f; });
    EXPECT_FALSE(finished);
    EXPECT_EQ(Animator::shared().recorded().back().changedViews, 0u);
    runUntilIdle();
    EXPECT_EQ(finished, true);
}

}  // namespace
}  // namespace kavri::platform
