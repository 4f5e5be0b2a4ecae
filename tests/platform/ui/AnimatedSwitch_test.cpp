/*
 * Tests an AnimatedSwitch on a manual clock. A tap flips its state before the touchUpInside
 * targets run, then plays the progress range set for the new state. Setting the state without
 * animation jumps to the end of the range, and a disabled switch ignores taps and keeps its state.
 */
#include "platform/ui/AnimatedSwitch.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "ManualClockFixture.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/UiTestDriver.hpp"

namespace kavri::platform {
namespace {

/// One second (30 frames) of an empty 40 × 40 scene: enough to follow the played progress.
const char* kOneSecond = R"({"v":"5.5.2","fr":30,"ip":0,"op":30,"w":40,"h":40,"layers":[]})";

// Each test starts from a reset application and a switch holding a one-second, 30-frame scene; its
// target records isOn at each touch up.
class AnimatedSwitchTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        Application::shared().reset();
        control->setAnimation(LottieAnimation::fromData(kOneSecond));
        ASSERT_NE(control->animation(), nullptr);
        control->addTarget(
            this, [this](Control& sender) { seenOnTouchUp.push_back(static_cast<AnimatedSwitch&>(sender).isOn()); },
            touchUpInside);
    }
    double progress() const { return control->animationView()->currentProgress(); }

    std::shared_ptr<AnimatedSwitch> control = std::make_shared<AnimatedSwitch>(Rect(0, 0, 40, 40));
    std::vector<bool> seenOnTouchUp;
};

TEST_F(AnimatedSwitchTest, TapFlipsPlaysTheNewStatesRangeAndTellsTheNewState) {
    // On plays progress 0 to 0.5 and off plays 0.5 to 0, so the switch at rest in off shows 0.
    control->setProgressForState(0, 0.5, true);
    control->setProgressForState(0.5, 0, false);
    EXPECT_DOUBLE_EQ(progress(), 0) << "off at rest shows the end of the off range";

    ASSERT_TRUE(UiTestDriver::tap(control));
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(seenOnTouchUp, std::vector<bool>{true}) << "the action runs after the flip";
    EXPECT_TRUE(control->animationView()->isAnimationPlaying());
    advanceSeconds(1);
    EXPECT_FALSE(control->animationView()->isAnimationPlaying());
    // One second of manual time is enough to play the range; the tolerance allows for the 1/30 s
    // frame steps.
    EXPECT_NEAR(progress(), 0.5, 0.05);

    ASSERT_TRUE(UiTestDriver::tap(control));
    EXPECT_EQ(seenOnTouchUp, (std::vector<bool>{true, false}));
    advanceSeconds(1);
    EXPECT_NEAR(progress(), 0, 0.05);
}

TEST_F(AnimatedSwitchTest, SettingWithoutAnimationJumpsToTheEndAndADisabledSwitchIgnoresTaps) {
    control->setIsOn(true, false);
    EXPECT_FALSE(control->animationView()->isAnimationPlaying());
    // With no ranges set, the on state ends at progress 1.
    EXPECT_DOUBLE_EQ(progress(), 1);
    control->setEnabled(false);
    EXPECT_FALSE(UiTestDriver::tap(control));
    EXPECT_TRUE(control->isOn());
    EXPECT_TRUE(seenOnTouchUp.empty());
}

}  // namespace
}  // namespace kavri::platform
