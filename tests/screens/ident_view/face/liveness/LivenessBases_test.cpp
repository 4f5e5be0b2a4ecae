/*
 * Tests the card and dot of the dot-and-card liveness overlay. They cover where the stop block
 * sits beside the arrow, when the stop sign replays, how the button area collapses and restores
 * its height, how the button is wired, and where the dot is placed over the oval. Each test shows
 * a fresh overlay through the fixture's `show` and measures views with `frameInWindow`, which lays
 * the window out before converting. Time moves only through `advanceSeconds`, so animation frames
 * can be compared exactly.
 */
#include <gtest/gtest.h>

#include "LivenessScreensFixture.hpp"
#include "screens/ident_view/face/liveness/KavriBaseFaceWithDotAndBottomViewOverlay.hpp"

namespace kavri {
namespace {

using Card = KavriLivenessMessageBottomView;

// Adds one helper to the shared liveness fixture; the helper builds the overlay and shows it.
class LivenessBasesTest : public test::LivenessScreensTest {
protected:
    /// A dot-and-card overlay shown in the window; its card is the newest one.
    std::shared_ptr<KavriBaseFaceWithDotAndBottomViewOverlay> showDotOverlay() {
        auto overlay = std::make_shared<KavriBaseFaceWithDotAndBottomViewOverlay>();
        // The overlay is shown with no service, so `calledService` stays false (see the last
        // test).
        show(*overlay, nullptr);
        return overlay;
    }
};

TEST_F(LivenessBasesTest, TheStopBlockSitsOnTheSideTheArrowPointsToAndTheRunningArrowKeepsRunning) {
    auto overlay = showDotOverlay();
    auto card = overlay->bottomView;
    card->setStopSignalMode(Card::StopSignalMode::SHOW);

    card->setLivenessOrientation(LivenessOrientation::LEFT);
    auto arrow = frameInWindow(*card->arrowAnimationView);
    auto stop = frameInWindow(*card->stopViewContainer);
    // LEFT mirrors the arrow and puts the stop block to its left, with a gap of exactly
    // `STOP_SIGN_MARGIN`.
    EXPECT_EQ(card->arrowAnimationView->transform(), platform::AffineTransform::mirrored());
    EXPECT_DOUBLE_EQ(stop.maxX(), arrow.minX() - Card::STOP_SIGN_MARGIN);
    ASSERT_TRUE(card->arrowAnimationView->isAnimationPlaying());
    const auto arrowAnimation = card->arrowAnimationView->animation();
    ASSERT_TRUE(arrowAnimation);
    // Moves the arrow past frame 0, so the later frame check can tell a restart from a running
    // animation.
    advanceSeconds(0.25);
    const double frameBefore = card->arrowAnimationView->currentFrame();
    EXPECT_GT(frameBefore, 0);

    card->setLivenessOrientation(LivenessOrientation::RIGHT);
    arrow = frameInWindow(*card->arrowAnimationView);
    stop = frameInWindow(*card->stopViewContainer);
    EXPECT_TRUE(card->arrowAnimationView->transform().isIdentity());
    EXPECT_DOUBLE_EQ(stop.minX(), arrow.maxX() + Card::STOP_SIGN_MARGIN);
    EXPECT_EQ(card->animationUrlKey(), AssetAnimationKey::kavri_platform_liveness_animationUrl_arrowRight);
    // Switching sides keeps the same animation object at the same frame; only the transform and
    // the block's side change.
    EXPECT_EQ(card->arrowAnimationView->animation(), arrowAnimation);
    EXPECT_TRUE(card->arrowAnimationView->isAnimationPlaying());
    EXPECT_EQ(card->arrowAnimationView->currentFrame(), frameBefore);  // not restarted at frame 0
}

TEST_F(LivenessBasesTest, TheFirstStopModeAndEachChangeReplayTheStopSignAndOnlyShowShowsTheBlock) {
    auto card = showDotOverlay()->bottomView;
    struct Case {
        Card::StopSignalMode mode;
        bool replays;
    };
    // The card starts at HIDE: its first assignment plays the sign all the same (in the hidden block).
    for (const auto& c : {Case{Card::StopSignalMode::HIDE, true}, Case{Card::StopSignalMode::SHOW, true},
                          Case{Card::StopSignalMode::SHOW, false}, Case{Card::StopSignalMode::HIDE, true}}) {
        // Each step waits 0.3 s first, so a sign that was not replayed has moved off frame 0.
        // Frame 0 right after the assignment therefore means a replay. The cases are: HIDE as the
        // first assignment replays, a change to SHOW replays, a repeated SHOW does not, and a
        // change back to HIDE replays.
        advanceSeconds(0.3);
        card->setStopSignalMode(c.mode);
        // Only SHOW makes the block visible; in both modes the stop animation is loaded and
        // playing.
        EXPECT_EQ(card->stopViewContainer->isHidden(), c.mode == Card::StopSignalMode::HIDE);
        EXPECT_TRUE(card->stopAnimationView->animation());
        EXPECT_TRUE(card->stopAnimationView->isAnimationPlaying());
        EXPECT_EQ(card->stopAnimationView->currentFrame() == 0, c.replays);
    }
}

TEST_F(LivenessBasesTest, HidingTheButtonAreaCollapsesItAndShowingRestoresTheLayoutsHeight) {
    auto card = showDotOverlay()->bottomView;
    // The layout's height is read from the constraint before any hiding; it must be positive for
    // the restore check to mean anything.
    const double layoutHeight = card->bottomViewConstraint->constant();
    ASSERT_GT(layoutHeight, 0);
    const double fullCard = frameInWindow(*card).height();

    card->setIsBottomViewHidden(true);
    EXPECT_TRUE(card->bottomView->isHidden());
    // Hiding sets the constraint to 0, so the area has no height and the card never grows.
    EXPECT_EQ(card->bottomViewConstraint->constant(), 0);
    EXPECT_EQ(frameInWindow(*card->bottomView).height(), 0);
    EXPECT_LE(frameInWindow(*card).height(), fullCard);

    card->setIsBottomViewHidden(false);
    EXPECT_FALSE(card->bottomView->isHidden());
    EXPECT_EQ(card->bottomViewConstraint->constant(), layoutHeight);
    // The stored height is the layout height truncated to `int`; showing the area puts the
    // constraint back to that value.
    EXPECT_EQ(card->orignal_bottom_view_height, static_cast<int>(layoutHeight));

    // A layout that gives the area no height leaves nothing to restore.
    auto flat = showDotOverlay()->bottomView;
    // The constraint is zeroed before the first hide, so 0 is stored and showing restores 0.
    flat->bottomViewConstraint->setConstant(0);
    flat->setIsBottomViewHidden(true);
    flat->setIsBottomViewHidden(false);
    EXPECT_EQ(flat->bottomViewConstraint->constant(), 0);
    EXPECT_EQ(flat->orignal_bottom_view_height, 0);
}

TEST_F(LivenessBasesTest, ACollapsedButtonAreaLeavesNoEmptyLowerHalf) {
    // The card keeps its minimum height when the button area collapses; the message and the
    // arrow then sit in its middle, with as much room above as below.
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        // Each profile gets a new window of its size, and a new overlay is shown in it.
        faceCameraWindow(profile);
        auto card = showDotOverlay()->bottomView;
        card->setMessage("One moment, we check the picture");
        const auto messageWithButton = frameInWindow(*card->messageView);
        // With the button area present, the message starts exactly 20 points below the card's top.
        EXPECT_DOUBLE_EQ(messageWithButton.minY() - frameInWindow(*card).minY(), 20) << "the message leads the card";

        card->setIsBottomViewHidden(true);
        const auto frame = frameInWindow(*card);
        const double above = frameInWindow(*card->messageView).minY() - frame.minY();
        // The space below is measured from the arrow's bottom, not the message's, because the
        // arrow is the lowest content once the buttons are gone.
        const double below = frame.maxY() - frameInWindow(*card->arrowAnimationView).maxY();
        EXPECT_GE(above, 20);
        // The two margins may differ by up to 1 point.
        EXPECT_NEAR(above, below, 1);

        card->setIsBottomViewHidden(false);
        // Showing the area again brings the message back to exactly its first frame.
        EXPECT_EQ(frameInWindow(*card->messageView), messageWithButton);
    }
}

TEST_F(LivenessBasesTest, TheButtonCallsTheActionWithItselfAndDoesNothingWithoutOne) {
    auto card = showDotOverlay()->bottomView;
    card->setActionMessage("Start");
    EXPECT_EQ(card->actionButton->title(platform::stateNormal), "Start");
    const auto button = frameInWindow(*card->actionButton);
    const auto area = frameInWindow(*card->bottomView);
    // The button is inset by `SUBVIEW_BOTTOM_PADDING` on both sides of its area. Its height comes
    // from `KavriRoundedBottomView`, not from the card.
    EXPECT_DOUBLE_EQ(button.minX(), area.minX() + Card::SUBVIEW_BOTTOM_PADDING);
    EXPECT_DOUBLE_EQ(button.width(), area.width() - 2 * Card::SUBVIEW_BOTTOM_PADDING);
    EXPECT_DOUBLE_EQ(button.height(), KavriRoundedBottomView::SUBVIEW_BOTTOM_HEIGHT);

    // With `onTappedAction` unset, the tap must have no effect and must not fail.
    card->actionButton->sendActions(platform::touchUpInside);  // no action set: nothing happens
    platform::Control* tappedWith = nullptr;
    // The handler records the control it receives; it must be the card's own button.
    card->onTappedAction = [&](platform::Control& sender) { tappedWith = &sender; };
    card->actionButton->sendActions(platform::touchUpInside);
    EXPECT_EQ(tappedWith, card->actionButton.get());
}

TEST_F(LivenessBasesTest, ADotOverlayWithoutServiceShowsOneDotOverTheOvalsTopAndTheStopText) {
    // The stop text is imported before the overlay is built, so the card's stop label picks it up.
    KavriTextService::shared().importTexts({{"kavri.platform.liveness.v4.instruction.stop", "Stop"}});
    auto overlay = std::make_shared<KavriBaseFaceWithDotAndBottomViewOverlay>();
    // The overlay is shown, hidden and shown again, to check that a second showing repeats the
    // whole setup.
    for (int showing = 0; showing < 2; ++showing) {
        show(*overlay, nullptr);
        EXPECT_FALSE(overlay->calledService);
        EXPECT_EQ(overlay->bottomView->stopLabelView->text(), "Stop");
        const auto oval = overlay->maskRect();
        const auto dot = frameInWindow(*overlay->dotImageView);
        EXPECT_DOUBLE_EQ(dot.midX(), oval.midX());
        // The dot is centred on the oval, starts 60 points above the oval's top and is 160 points
        // wide.
        EXPECT_DOUBLE_EQ(dot.minY(), oval.minY() - 60);
        EXPECT_DOUBLE_EQ(dot.width(), 160);
        EXPECT_TRUE(overlay->dotImageView->isAnimationPlaying());
        if (showing == 0) hide(*overlay);
    }
    // A new dot replaces the one before it.
    overlay->addDotView();
    int dots = 0;
    for (const auto& subview : overlay->maskView.lock()->subviews()) {
        dots += std::dynamic_pointer_cast<platform::AnimationView>(subview) != nullptr;
    }
    EXPECT_EQ(dots, 1);
}

}  // namespace
}  // namespace kavri
