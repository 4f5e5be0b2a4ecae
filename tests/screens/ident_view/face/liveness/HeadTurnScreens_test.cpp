/*
 * Tests the head-turn liveness screens on the fixture's fake clock, where advance moves time and
 * runs due work and the wall clock is set apart from it. The prepare screen shows its stop hint at
 * half its display time, and a left turn mirrors the arrow and moves the stop block. The capture
 * composite is removed through its presenter only after SUCCESS, and no sooner than 3 seconds
 * after it was shown. A RecordingPresenter stands in for the presenter to record each removal and
 * the queue it came on. TearDown stops the liveness service before the base teardown.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FakeCaptureService.hpp"
#include "LivenessScreensFixture.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayPresenting.hpp"
#include "screens/ident_view/face/liveness/KavriHeadTurnOverlays.hpp"
#include "services/KavriLivenessDetectionService.hpp"

namespace kavri {
namespace {

using StopSignalMode = KavriLivenessMessageBottomView::StopSignalMode;

/// Records the overlays it is asked to remove, and whether each request came on the main queue.
class RecordingPresenter : public KavriOverlayPresenting {
public:
    // Records the identity of the removed overlay and whether the call ran on the main queue.
    void removeOverlay(const std::shared_ptr<KavriOverlayView>& overlay) override {
        removed.push_back(overlay.get());
        onMainQueue.push_back(platform::DispatchQueue::main().isCurrent());
    }
    std::vector<const KavriOverlayView*> removed;
    std::vector<bool> onMainQueue;
};

class HeadTurnScreensTest : public test::LivenessScreensTest {
protected:
    void SetUp() override {
        LivenessScreensTest::SetUp();
        importLivenessTexts();
    }
    void TearDown() override {
        liveness->stop();
        LivenessScreensTest::TearDown();
    }

    /// A capture composite registered with the recording presenter and shown for the service.
    std::shared_ptr<KavriLivenessCompositeOverlay> showComposite() {
        // The presenter is set before showing, so a later removal reaches the recorder.
        auto composite = std::make_shared<KavriLivenessCompositeOverlay>(liveness, LivenessOrientation::RIGHT);
        composite->presenter = presenter;
        show(*composite, liveness);
        return composite;
    }
    static std::string bubbleText(const KavriBaseFaceWithDotAndBottomViewOverlay& overlay) {
        // Empty when there is no bubble or it is hidden.
        return overlay.bubbleView && !overlay.bubbleView->isHidden() ? overlay.bubbleView->message().value_or("") : "";
    }
    /// Where the stop block sits against the arrow: -1 on its left, +1 on its right, 0 elsewhere.
    int stopBlockSide(const KavriLivenessMessageBottomView& card) {
        const auto arrow = frameInWindow(*card.arrowAnimationView);
        const auto stop = frameInWindow(*card.stopViewContainer);
        // Exact equality: the stop block must sit exactly STOP_SIGN_MARGIN from the arrow.
        if (stop.maxX() == arrow.minX() - card.STOP_SIGN_MARGIN) return -1;
        if (stop.minX() == arrow.maxX() + card.STOP_SIGN_MARGIN) return 1;
        return 0;
    }

    std::shared_ptr<test::FakeCaptureService> camera = std::make_shared<test::FakeCaptureService>();
    std::shared_ptr<KavriDataCenter> dataCenter = std::make_shared<KavriDataCenter>();
    std::shared_ptr<KavriLivenessDetectionService> liveness =
        std::make_shared<KavriLivenessDetectionService>(sender, dataCenter, camera);
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
};

TEST_F(HeadTurnScreensTest, ThePrepareScreenGivesTheStopHintAtHalfItsDisplayTime) {
    struct Case {
        LivenessOrientation orientation;
        double displayTime;
        const char* instruction;
        const char* hint;
    };
    for (const auto& c : {Case{LivenessOrientation::RIGHT, 3.0, "Slowly turn your head to the right",
                               "Now turn your head to the right"},
                          Case{LivenessOrientation::LEFT, 5.0, "Slowly turn your head to the left",
                               "Now turn your head to the left"}}) {
        SCOPED_TRACE(c.displayTime);
        auto prepare = std::make_shared<KavriPrepareLivenessFaceMaskViewV2Overlay>(c.orientation, c.displayTime);
        show(*prepare, liveness);
        auto card = prepare->bottomView;
        EXPECT_EQ(card->messageView->text(), c.instruction);
        EXPECT_TRUE(card->bottomView->isHidden());
        EXPECT_TRUE(card->stopViewContainer->isHidden());
        EXPECT_EQ(bubbleText(*prepare), "Keep your eyes on the screen");

        // For a 3-second display the hint is due at 1.5 s: 1 ms before, it is still hidden, and at
        // that moment it appears.
        advance(platform::seconds(c.displayTime / 2) - platform::milliseconds(1));
        EXPECT_TRUE(card->stopViewContainer->isHidden());
        EXPECT_EQ(bubbleText(*prepare), "Keep your eyes on the screen");
        advance(platform::milliseconds(1));
        EXPECT_FALSE(card->stopViewContainer->isHidden());
        EXPECT_EQ(bubbleText(*prepare), c.hint);
        // Once shown, the hint is not replaced.
        advanceSeconds(c.displayTime);  // the hint stays
        EXPECT_EQ(bubbleText(*prepare), c.hint);
        hide(*prepare);
    }
}

TEST_F(HeadTurnScreensTest, ThePrepareScreensHintEndsWithItsShowing) {
    auto prepare = std::make_shared<KavriPrepareLivenessFaceMaskViewV2Overlay>(LivenessOrientation::RIGHT, 3.0);
    show(*prepare, liveness);
    advanceSeconds(1.0);
    hide(*prepare);
    auto firstCard = prepare->bottomView;
    advanceSeconds(1.0);
    // At 2 s the hint would be due after 1.5 s, so a still-hidden stop block on the old card shows
    // that hiding cancelled it.
    EXPECT_TRUE(firstCard->stopViewContainer->isHidden());  // cleaned up: no hint

    // Shown again: the hint comes half the display time after this showing, not before.
    show(*prepare, liveness);
    // Shown again at 2 s, the hint is due 1.5 s later: hidden at 1.4 and visible at 1.5.
    advanceSeconds(1.4);
    EXPECT_TRUE(prepare->bottomView->stopViewContainer->isHidden());
    advanceSeconds(0.1);
    EXPECT_FALSE(prepare->bottomView->stopViewContainer->isHidden());
}

TEST_F(HeadTurnScreensTest, ALeftTurnMirrorsTheArrowAndPutsTheStopSignToItsLeft) {
    for (auto orientation : {LivenessOrientation::LEFT, LivenessOrientation::RIGHT}) {
        const bool left = orientation == LivenessOrientation::LEFT;
        SCOPED_TRACE(left ? "LEFT" : "RIGHT");
        auto prepare = std::make_shared<KavriPrepareLivenessFaceMaskViewV2Overlay>(orientation, 3.0);
        show(*prepare, liveness);
        advanceSeconds(1.5);
        // A transform a of −1 mirrors the arrow horizontally.
        EXPECT_EQ(prepare->bottomView->arrowAnimationView->transform().a, left ? -1 : 1);
        EXPECT_EQ(stopBlockSide(*prepare->bottomView), left ? -1 : 1);
        hide(*prepare);

        auto composite = std::make_shared<KavriLivenessCompositeOverlay>(liveness, orientation);
        show(*composite, liveness);
        // The composite's first child is the capture screen.
        auto capture = std::dynamic_pointer_cast<KavriLivenessFaceMaskViewV2Overlay>(composite->children().at(0));
        ASSERT_TRUE(capture);
        auto card = capture->bottomView;
        EXPECT_EQ(card->messageView->text(), "One moment, we check the picture");
        EXPECT_TRUE(card->bottomView->isHidden());
        EXPECT_TRUE(card->stopViewContainer->isHidden());
        EXPECT_EQ(card->arrowAnimationView->transform().a, left ? -1 : 1);
        EXPECT_EQ(stopBlockSide(*card), left ? -1 : 1);
        EXPECT_TRUE(capture->isShowingLoading());
        hide(*composite);
    }
}

TEST_F(HeadTurnScreensTest, SuccessRemovesTheCaptureScreenNoEarlierThan3SecondsAfterItShowed) {
    struct Case {
        int64_t elapsedMillis;  // wall clock at SUCCESS, after the showing
        int64_t waitMillis;     // until the removal
    };
    // The wait is 3000 − elapsed, floored at 0 and capped at 3000. For example, 1200 gives 1800
    // and 5000 gives 0, while −500, a wall clock behind the showing, gives 3000, not 3500.
    for (const auto& c : {Case{1200, 1800}, Case{2999, 1}, Case{3000, 0}, Case{5000, 0}, Case{-500, 3000}}) {
        SCOPED_TRACE(c.elapsedMillis);
        presenter->removed.clear();
        liveness->changeOwnStateTo(ServiceState::RUNNING);
        auto composite = showComposite();
        const auto childView = composite->children().at(0)->view;
        ASSERT_TRUE(childView->superview());
        // The elapsed time is measured from the timestamp taken when the screen was shown.
        clock->setWallMillis(composite->initialStartTimestamp + c.elapsedMillis);

        liveness->changeOwnStateTo(ServiceState::SUCCESS);
        // The state change itself never removes anything.
        EXPECT_TRUE(presenter->removed.empty());  // never under the service's lock
        if (c.waitMillis > 0) {
            advance(platform::milliseconds(c.waitMillis - 1));
            EXPECT_TRUE(presenter->removed.empty());
            advance(platform::milliseconds(1));
        } else {
            // Even with no wait the removal goes through the queue.
            runUntilIdle();
        }
        ASSERT_EQ(presenter->removed.size(), 1u);
        EXPECT_EQ(presenter->removed[0], composite.get());
        EXPECT_TRUE(presenter->onMainQueue[0]);
        // The capture child's view leaves its superview as well.
        EXPECT_FALSE(childView->superview());
        hide(*composite);
    }
}

TEST_F(HeadTurnScreensTest, OnlySuccessRemovesTheCaptureScreenAndOnlyWhileItIsShown) {
    auto composite = showComposite();
    // None of these states leads to a removal.
    for (auto state : {ServiceState::FAILURE, ServiceState::WAITING_FOR_INPUT, ServiceState::RESPONSE_RECEIVED}) {
        liveness->changeOwnStateTo(state);
    }
    advanceSeconds(5);
    EXPECT_TRUE(presenter->removed.empty());

    // A removal still waiting when the screen is cleaned up does nothing.
    liveness->changeOwnStateTo(ServiceState::SUCCESS);
    // Cleaning up while a removal is pending cancels it.
    hide(*composite);
    advanceSeconds(5);
    EXPECT_TRUE(presenter->removed.empty());
    // SUCCESS after the clean-up reaches no observer of the screen.
    liveness->changeOwnStateTo(ServiceState::RUNNING);
    liveness->changeOwnStateTo(ServiceState::SUCCESS);
    advanceSeconds(5);
    EXPECT_TRUE(presenter->removed.empty());
}

TEST_F(HeadTurnScreensTest, TheSuccessScreenOutlinesTheOvalAndShowsItsTextAndTheCheckMark) {
    auto success = std::make_shared<KavriLivenessSuccessViewOverlay>("Well done");
    show(*success, liveness);
    EXPECT_EQ(success->bottomView->title(), "Well done");
    // The success screen highlights the oval mask and shows the check mark.
    EXPECT_TRUE(success->maskView.lock()->isHighlighted);
    ASSERT_TRUE(success->checkedMarkAnimationView());
    EXPECT_FALSE(success->checkedMarkAnimationView()->isHidden());
}

}  // namespace
}  // namespace kavri
