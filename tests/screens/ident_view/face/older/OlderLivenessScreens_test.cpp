/*
 * Tests the older liveness screens. The face-mask overlay is checked for which arrow it shows,
 * animated or as an image, and for listening to its service and to message notifications only
 * while shown. The staged instructions overlay is checked for the mapping of head-animation
 * percent and GIF frame to a cue, for `showCue`'s effect on the arrow and check mark, and for its
 * display link and GIF stopping at clean-up. Services and `show`/`hide` come from
 * `SelfieScreensTest`.
 */
#include <gtest/gtest.h>

#include "SelfieScreens.hpp"
#include "StdoutCapture.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "screens/ident_view/face/older/KavriLivenessFaceMaskOverlay.hpp"
#include "screens/ident_view/face/older/KavriNewStageLivenessInstructionsOverlay.hpp"

namespace kavri {
namespace {

using Cue = KavriNewStageLivenessInstructionsOverlay::Cue;

class OlderLivenessScreensTest : public test::SelfieScreensTest {
protected:
    static void storeArrowAnimations(bool left, bool right) {
        // Only the chosen keys are added; both point to the same "right_arrow" document.
        nlohmann::json assets = nlohmann::json::object();
        if (left) assets["kavri_platform_liveness_animationUrl_arrowLeft"] = "right_arrow";
        if (right) assets["kavri_platform_liveness_animationUrl_arrowRight"] = "right_arrow";
        KavriAnimationAssets::setAssets(assets);
    }
    static bool visible(const std::shared_ptr<platform::View>& view) {
        // A view counts as visible only if it exists, is not hidden and has an alpha above 0.
        return view && !view->isHidden() && view->alpha() > 0;
    }
};

TEST_F(OlderLivenessScreensTest, ArrowScreenShowsOnlyTheArrowOfItsTurnAnimatedWhenBothAnimationsAreStored) {
    struct Case {
        bool leftStored;
        bool rightStored;
        bool isLeft;
        bool animated;
    };
    // The right arrow has a built-in animation; the left one only a stored one.
    for (const auto& item : std::vector<Case>{{true, true, false, true},
                                              {true, true, true, true},
                                              {false, true, true, false},
                                              {false, true, false, false}}) {
        // The trace prints the three flags, which tells the cases apart.
        SCOPED_TRACE(testing::Message() << item.leftStored << item.rightStored << item.isLeft);
        // Assets are reset for each case so an arrow stored in an earlier case does not carry
        // over.
        KavriAnimationAssets::reset();
        storeArrowAnimations(item.leftStored, item.rightStored);
        auto screen = std::make_shared<KavriLivenessFaceMaskOverlay>(item.isLeft, "KAVRI_User_Oval", "Header", "Turn",
                                                                     false, true);
        show(*screen, faceComparison);
        auto left = screen->arrowLeft.lock();
        auto right = screen->arrowRight.lock();
        // The indicator stays hidden because the service here has not been started.
        EXPECT_TRUE(screen->indicatorView.lock()->isHidden());
        if (item.animated) {
            ASSERT_TRUE(screen->arrowLottieLeft && screen->arrowLottieRight);
            // With both animations present, the arrow images are loaded but stay invisible, and
            // only the animation of the screen's side shows.
            EXPECT_FALSE(visible(left) || visible(right)) << "the images stay under the animations";
            EXPECT_EQ(visible(screen->arrowLottieLeft), item.isLeft);
            EXPECT_EQ(visible(screen->arrowLottieRight), !item.isLeft);
        } else {
            EXPECT_FALSE(screen->arrowLottieLeft || screen->arrowLottieRight);
            // Without animations, both images are loaded and only the one for the screen's side is
            // visible.
            EXPECT_TRUE(left->image() && right->image());
            EXPECT_EQ(visible(left), item.isLeft);
            EXPECT_EQ(visible(right), !item.isLeft);
        }
        hide(*screen);
    }
}

TEST_F(OlderLivenessScreensTest, ArrowScreenHearsItsServiceAndMessagesOnlyWhileShown) {
    // Starting the frontal service makes the indicator animate when the screen is shown.
    startFrontal();
    auto screen =
        std::make_shared<KavriLivenessFaceMaskOverlay>(true, "KAVRI_User_Oval", "Header", "Turn", false, true);
    show(*screen, faceComparison);
    auto indicator = screen->indicatorView.lock();
    EXPECT_TRUE(indicator->isAnimating());
    // Stopping the service reaches the screen through its observer: the indicator stops and hides.
    faceComparison->stop();
    runUntilIdle();
    EXPECT_FALSE(indicator->isAnimating());
    EXPECT_TRUE(indicator->isHidden());

    auto card = screen->instructionsView.lock();
    // The screen logs each notification it handles; the captured output is checked for both lines.
    test::StdoutCapture out;
    // `showNewMessageView` hides the card, and `hideMessageView` shows it again.
    KavriNotificationCenter::shared().post(Notifications::showNewMessageView, nullptr);
    runUntilIdle();
    EXPECT_TRUE(card->isHidden());
    KavriNotificationCenter::shared().post(Notifications::hideMessageView, nullptr);
    runUntilIdle();
    EXPECT_FALSE(card->isHidden());
    const auto printed = out.take();
    EXPECT_NE(printed.find("KavriLivenessFaceMaskOverlay:showNewMessageView"), std::string::npos);
    EXPECT_NE(printed.find("KavriLivenessFaceMaskOverlay:hideMessageView"), std::string::npos);

    hide(*screen);
    // Hiding removes the screen's observer, so the later notification and service start change
    // neither the card nor the indicator.
    EXPECT_TRUE(faceComparison->observers().empty());
    KavriNotificationCenter::shared().post(Notifications::showNewMessageView, nullptr);
    faceComparison->start(SessionState::FACE_FRONTAL_IMAGE_VERIFICATION);
    runUntilIdle();
    EXPECT_FALSE(card->isHidden());
    EXPECT_FALSE(indicator->isAnimating());

    // Shown again, it observes once; released without a clean-up, it leaves nothing behind.
    show(*screen, faceComparison);
    show(*screen, faceComparison);
    // Showing twice in a row leaves exactly one observer.
    EXPECT_EQ(faceComparison->observers().size(), 1u);
    screen.reset();
    // Releasing the last reference removes the observer without a `hide`; the post afterwards runs
    // delivery with the screen gone.
    EXPECT_TRUE(faceComparison->observers().empty());
    KavriNotificationCenter::shared().post(Notifications::showNewMessageView, nullptr);
    runUntilIdle();
}

TEST_F(OlderLivenessScreensTest, StageCuesFollowTheHeadAnimationAndTheGifFrames) {
    // Percent cues: below 0 none; 0 to 40 right; above 40 to 50 right checked; above 50 to 90
    // left; above 90 to 100 left checked; above 100 none.
    const std::vector<std::pair<double, Cue>> progress{
        {-0.1, Cue::none},       {0, Cue::right},   {40, Cue::right}, {40.1, Cue::rightChecked},
        {50, Cue::rightChecked}, {50.1, Cue::left}, {90, Cue::left},  {90.1, Cue::leftChecked},
        {100, Cue::leftChecked}, {100.1, Cue::none}};
    for (const auto& [percent, cue] : progress)
        EXPECT_EQ(KavriNewStageLivenessInstructionsOverlay::cueAtProgress(percent), cue) << percent;
    // GIF frame cues: 0 none; 1 to 60 right; 61 to 80 right checked; 81 to 159 none; 160 to 205
    // left; 206 to 235 left checked; 236 on none.
    const std::vector<std::pair<int64_t, Cue>> frames{
        {0, Cue::none},          {1, Cue::right},         {60, Cue::right},        {61, Cue::rightChecked},
        {80, Cue::rightChecked}, {81, Cue::none},         {159, Cue::none},        {160, Cue::left},
        {205, Cue::left},        {206, Cue::leftChecked}, {235, Cue::leftChecked}, {236, Cue::none}};
    for (const auto& [index, cue] : frames)
        EXPECT_EQ(KavriNewStageLivenessInstructionsOverlay::cueAtGifFrame(index), cue) << index;
}

TEST_F(OlderLivenessScreensTest, StageShowsArrowAndCheckMarkOfItsCue) {
    auto stage = std::make_shared<KavriNewStageLivenessInstructionsOverlay>();
    show(*stage, instructions);
    auto arrow = stage->arrowView.lock();
    stage->showCue(Cue::right);
    EXPECT_TRUE(visible(arrow));
    EXPECT_FALSE(visible(stage->checkMarkLottieView));
    // The right cue's image is kept to show that the left cue swaps the arrow image.
    const auto rightImage = arrow->image();
    stage->showCue(Cue::leftChecked);
    EXPECT_TRUE(visible(arrow));
    EXPECT_NE(arrow->image(), rightImage);
    EXPECT_TRUE(visible(stage->checkMarkLottieView));
    // While the animated check mark shows, the still check-mark image stays hidden.
    EXPECT_FALSE(visible(stage->checkMarkView.lock()));
    EXPECT_EQ(stage->checkMarkLottieView->accessibilityLabel, "kavri_platform_tick_success");
    stage->showCue(Cue::none);
    EXPECT_FALSE(visible(arrow));
    EXPECT_FALSE(visible(stage->checkMarkLottieView));
}

TEST_F(OlderLivenessScreensTest, StageDisplayLinkAndGifEndAtCleanUpAndOneRunsPerShowing) {
    auto stage = std::make_shared<KavriNewStageLivenessInstructionsOverlay>();
    show(*stage, instructions);
    ASSERT_TRUE(stage->displayLink && stage->displayLink->isRunning());
    advanceSeconds(0.2);
    // 0.2 s into the head animation, the display link has set the right cue.
    EXPECT_EQ(stage->shownCue(), Cue::right) << "the head turns right first";
    hide(*stage);
    // Hiding releases the display link, so the cue stays frozen while the head keeps playing.
    EXPECT_FALSE(stage->displayLink);
    // The head animation plays on, but nothing follows it any more.
    advanceSeconds(3);
    EXPECT_EQ(stage->shownCue(), Cue::right);

    show(*stage, instructions);
    ASSERT_TRUE(stage->displayLink && stage->displayLink->isRunning());
    hide(*stage);

    // Built with `false`, the stage plays a GIF and runs no display link; its cues follow GIF
    // frames.
    auto gifStage = std::make_shared<KavriNewStageLivenessInstructionsOverlay>(false);
    show(*gifStage, instructions);
    EXPECT_FALSE(gifStage->displayLink);
    auto head = gifStage->imageView.lock();
    EXPECT_TRUE(head->isGifAnimating());
    advanceSeconds(0.5);
    // At 0.5 s the GIF frames give the right cue.
    EXPECT_EQ(gifStage->shownCue(), Cue::right);
    hide(*gifStage);
    // Hiding stops both the GIF and the image-sequence animation.
    EXPECT_FALSE(head->isGifAnimating());
    EXPECT_FALSE(head->isImagesAnimating());
}

}  // namespace
}  // namespace kavri
