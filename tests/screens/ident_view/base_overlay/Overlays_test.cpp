/*
 * Checks the base overlays' layout, drawing and notification behaviour through OverlayScreen,
 * which hosts an overlay in a window, reports view frames and renders pixels. The geometry tests
 * loop over the three profiles with useProfile and compare frames against values derived from each
 * profile's size and safe area. Pixel probes a few points inside or outside an edge check colour
 * and transparency. Notification tests post through the shared KavriNotificationCenter and look
 * only after runUntilIdle, because the overlays apply changes on the main queue. The face-mask
 * overlay depends on the layout the fixture registers in SetUp.
 */
#include <gtest/gtest.h>

#include <thread>

#include "OverlayScreen.hpp"
#include "ViewsFixture.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "screens/ident_view/base_overlay/KavriBaseCardViewOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriBaseCardWithBottomViewOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriMessageBottomViewOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriProgressbarTitleMessageBottomViewOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriTitleMessageBottomViewOverlay.hpp"
#include "screens/ident_view/base_view/KavriPrimaryActionTitleMessageBottomView.hpp"
#include "screens/ident_view/base_view/KavriTransparentFaceMaskView.hpp"
#include "theme/KavriFontAssets.hpp"

namespace kavri {
namespace {

using platform::DeviceProfile;
using test::OverlayScreen;

using CardWithBottomOverlay = KavriBaseCardWithBottomViewOverlay<KavriPrimaryActionTitleMessageBottomView>;

/// A face screen as the face screens build theirs: the mask base with its own layout.
class FaceMaskTestOverlay
    : public KavriBaseMaskWithBottomViewOverlay<KavriTransparentFaceMaskView, KavriTitleMessageBottomView> {};

// Registers the face mask layout for FaceMaskTestOverlay for the length of each test.
class OverlaysTest : public test::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        platform::Nib::registerNib("FaceMaskTestOverlay",
                                   KavriBaseMaskOverlay<KavriTransparentFaceMaskView>::maskLayout);
    }
    void TearDown() override {
        platform::Nib::unregisterNib("FaceMaskTestOverlay");
        ViewsTest::TearDown();
    }
    // Posts with no object on the calling thread; the overlays' reactions can be seen only after
    // runUntilIdle.
    static void post(const platform::NotificationName& name) { KavriNotificationCenter::shared().post(name, nullptr); }
};

// Ordered small, medium, tall; the tests below pick expected values by height thresholds of 569
// and 668.
const DeviceProfile profiles[] = {DeviceProfile::small(), DeviceProfile::medium(), DeviceProfile::tall()};

// Checks only red and alpha, each within 0.02 of a fill whose red is 30/255 and whose alpha is
// 0.8.
void expectDarkCard(const platform::Color& pixel) {
    EXPECT_NEAR(pixel.red, 30 / 255.0, 0.02);
    EXPECT_NEAR(pixel.alpha, 0.8, 0.02);
}

TEST_F(OverlaysTest, BottomCardSits20PointsInAnd30PointsAboveTheSafeArea) {
    for (const auto& profile : profiles) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        // The minimum card height is 120 below a height of 569, 150 below 668, and 200 otherwise;
        // a height of 812 gives 200.
        const double minimum = profile.size.height < 569 ? 120 : profile.size.height < 668 ? 150 : 200;
        const double width = profile.size.width;
        // The card's bottom edge sits 30 points above the safe area's bottom. For example, a
        // height of 812 with a bottom inset of 34 gives 748.
        const double bottom = profile.size.height - profile.safeAreaInsets.bottom - 30;

        auto overlay = std::make_shared<KavriTitleMessageBottomViewOverlay>("Front side", "Hold the card in the frame");
        OverlayScreen screen(overlay);
        const auto card = screen.frameOf(*overlay->bottomView);
        EXPECT_DOUBLE_EQ(card.minX(), 20);
        // With minX at 20, a width of screen width minus 40 also leaves 20 points on the right.
        EXPECT_DOUBLE_EQ(card.width(), width - 40);
        EXPECT_DOUBLE_EQ(card.maxY(), bottom);
        EXPECT_GE(card.height(), minimum);

        const auto image = screen.render();
        // These probes sit 2 and 3 points inside the left and right edges and 4 points above the
        // bottom, so they land on the card's fill.
        expectDarkCard(image->pixel(22, static_cast<int>(bottom) - 4));
        expectDarkCard(image->pixel(static_cast<int>(width) - 23, static_cast<int>(bottom) - 4));
        // These probes sit 2 points left of, below and above the card, and must be fully
        // transparent, so nothing is drawn outside the card.
        EXPECT_EQ(image->pixel(18, static_cast<int>(bottom) - 10).alpha, 0);
        EXPECT_EQ(image->pixel(static_cast<int>(width / 2), static_cast<int>(bottom) + 2).alpha, 0);
        EXPECT_EQ(image->pixel(static_cast<int>(width / 2), static_cast<int>(card.minY()) - 2).alpha, 0);

        // The mask overlays place their bottom card the same way.
        auto face = std::make_shared<FaceMaskTestOverlay>();
        // The same four frame expectations are repeated for the mask-based overlay.
        OverlayScreen faceScreen(face);
        const auto faceCard = faceScreen.frameOf(*face->bottomView);
        EXPECT_DOUBLE_EQ(faceCard.minX(), 20);
        EXPECT_DOUBLE_EQ(faceCard.width(), width - 40);
        EXPECT_DOUBLE_EQ(faceCard.maxY(), bottom);
        EXPECT_GE(faceCard.height(), minimum);
    }
}

TEST_F(OverlaysTest, BottomCardShowsTheTextsAndHidesWhileAServerMessageIsUp) {
    auto overlay = std::make_shared<KavriTitleMessageBottomViewOverlay>("Title", "Message");
    OverlayScreen screen(overlay);
    auto card = overlay->bottomView;
    EXPECT_EQ(card->titleView->text(), "Title");
    EXPECT_EQ(card->messageView->text(), "Message");

    // The post runs on a thread that is joined right away. The card is still shown straight after,
    // because hiding happens only on the main queue, which runUntilIdle runs.
    std::thread([] { post(Notifications::showNewMessageView); }).join();
    EXPECT_FALSE(card->isHidden());  // changed on the main queue only
    runUntilIdle();
    EXPECT_TRUE(card->isHidden());
    post(Notifications::hideMessageView);
    runUntilIdle();
    EXPECT_FALSE(card->isHidden());

    // A hint replaces the title that is shown, but the overlay's title member keeps the
    // constructor's text.
    overlay->showHintMessage("Hint", "Tilt the card");
    EXPECT_EQ(card->titleView->text(), "Hint");
    EXPECT_EQ(overlay->title, "Title");

    // After cleanup, a showNewMessageView post no longer hides the card.
    overlay->cleanup();
    post(Notifications::showNewMessageView);
    runUntilIdle();
    EXPECT_FALSE(card->isHidden());
}

TEST_F(OverlaysTest, MessageAndSuccessCardsShowTheirTextAndOnlyTheSuccessCardPlaysTheCheckMark) {
    for (const auto& profile : profiles) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        // The expected font is bold at 22 below a height of 569 and at 24 otherwise.
        const auto font = FontFaces::toFont(FontFace::Bold, profile.size.height < 569 ? 22 : 24);

        auto message = std::make_shared<KavriMessageBottomViewOverlay>("Analysing the security feature");
        OverlayScreen messageScreen(message);
        EXPECT_EQ(message->bottomView->titleView->text(), "Analysing the security feature");
        EXPECT_EQ(message->bottomView->titleView->font(), font);
        // The plain message overlay creates no check-mark view at all.
        EXPECT_EQ(message->checkedMarkAnimationView(), nullptr);

        auto success = std::make_shared<KavriSuccessMessageBottomViewOverlay>("Front side read");
        OverlayScreen successScreen(success);
        EXPECT_EQ(success->bottomView->titleView->text(), "Front side read");
        EXPECT_EQ(success->bottomView->titleView->font(), font);
        ASSERT_NE(success->checkedMarkAnimationView(), nullptr);
        EXPECT_EQ(success->checkedMarkAnimationView()->superview(), success->view);
        // Every showing plays the mark again, in place of the last one.
        auto first = success->checkedMarkAnimationView();
        // Calling onShow again creates a new mark and detaches the old one from its superview.
        success->onShow(nullptr);
        EXPECT_NE(success->checkedMarkAnimationView(), first);
        EXPECT_EQ(first->superview(), nullptr);
    }
    // An empty message is shown as empty text and does not stop the overlay from being built.
    auto empty = std::make_shared<KavriMessageBottomViewOverlay>("");
    OverlayScreen screen(empty);
    EXPECT_EQ(empty->bottomView->titleView->text(), "");
}

TEST_F(OverlaysTest, ReleasedOverlayNoLongerHearsMessages) {
    auto overlay = std::make_shared<KavriTitleMessageBottomViewOverlay>("Title", "Message");
    { OverlayScreen screen(overlay); }
    std::weak_ptr<KavriOverlayView> weak = overlay;
    overlay.reset();
    // An expired weak pointer shows that nothing else kept the overlay alive.
    EXPECT_TRUE(weak.expired());
    // There is no expectation after this point; the post and the run must complete with the
    // overlay already freed.
    post(Notifications::showNewMessageView);
    runUntilIdle();
}

TEST_F(OverlaysTest, ProgressCardIsTintedPrimaryOnShowAndMovesItsBar) {
    auto overlay = std::make_shared<KavriProgressbarTitleMessageBottomViewOverlay>("Security", "Tilt");
    // These calls come before the screen exists. The later checks show that neither the progress
    // nor the hint is kept: the bar starts at 0 and the title is the constructor's.
    overlay->setProgress(0.5f);  // no card yet: nothing happens
    overlay->showHintMessage("a", "b");
    // Set before the screen is built, so the tint read when the overlay is shown is 0x123456.
    KavriStyle::setColor(KavriStyle::Color::Primary, 0x123456);
    OverlayScreen screen(overlay);
    auto bar = overlay->bottomView->progressBarView;
    EXPECT_EQ(bar->progressTintColor, KavriStyle::color(KavriStyle::Color::Primary));
    EXPECT_EQ(bar->progress(), 0);
    overlay->setProgress(0.25f);
    // Once the card exists, setProgress moves the bar directly.
    EXPECT_EQ(bar->progress(), 0.25);
    EXPECT_EQ(overlay->bottomView->titleView->text(), "Security");
}

TEST_F(OverlaysTest, BubbleIsCentredOnTheHoleAndReplacedByTheNextOne) {
    for (const auto& profile : profiles) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        auto overlay = std::make_shared<KavriBaseCardViewOverlay>();
        OverlayScreen screen(overlay);
        // The first bubble is replaced by the second; the check below shows it is removed from its
        // superview.
        overlay->showBubbleMessage("First", false, true);
        auto first = overlay->bubbleView;
        overlay->showBubbleMessage("Hold the card still", false, false);
        // Forces layout before frames are read, because the second bubble was just added.
        screen.window->layoutIfNeeded();
        EXPECT_FALSE(first->superview());
        const auto hole = overlay->maskRect();
        const auto bubble = screen.frameOf(*overlay->bubbleView);
        // The bubble's vertical centre matches the mask rect's centre within 1e-9.
        EXPECT_NEAR(bubble.midY(), hole.midY(), 1e-9);
        EXPECT_DOUBLE_EQ(bubble.minX(), 20);
        EXPECT_DOUBLE_EQ(bubble.width(), profile.size.width - 40);
        EXPECT_GE(bubble.height(), 70);
        // Only the profile 812 points tall has a fixed expected centre, 232.7.
        if (profile.size.height == 812) {
            EXPECT_NEAR(bubble.midY(), 232.7, 0.05);
        }

        const auto image = screen.render();
        // x = 24 is 4 points inside the bubble's left edge; the bubble's alpha is near 0.9, not
        // the bottom card's 0.8.
        const auto centre = image->pixel(24, static_cast<int>(bubble.midY()));
        EXPECT_NEAR(centre.red, 30 / 255.0, 0.02);  // the bubble covers the hole's middle
        EXPECT_NEAR(centre.alpha, 0.9, 0.02);
    }
}

TEST_F(OverlaysTest, AutoHideHidesOnlyTheBubbleItWasArmedFor) {
    auto overlay = std::make_shared<KavriBaseCardViewOverlay>();
    OverlayScreen screen(overlay);
    // The timeline: auto-hide is armed at t = 0, a bubble without auto-hide replaces it at t = 2,
    // and by t = 3.5 only the first bubble is hidden.
    overlay->showBubbleMessage("Auto", true, true);
    auto first = overlay->bubbleView;
    advanceSeconds(2);
    overlay->showBubbleMessage("Stays", false, true);
    advanceSeconds(1.5);
    EXPECT_FALSE(overlay->bubbleView->isHidden());
    EXPECT_TRUE(first->isHidden());

    overlay->showBubbleMessage("Goes", true, true);
    // Within 3 seconds the armed bubble hides, but it stays in the view tree.
    advanceSeconds(3);
    EXPECT_TRUE(overlay->bubbleView->isHidden());
    EXPECT_TRUE(overlay->bubbleView->superview());  // hidden, still in the tree

    overlay->showBubbleMessage("Fades", false, true);
    // With true, alpha already reads 0 straight after the call, without the clock being advanced.
    overlay->hideBubbleMessage(true);
    EXPECT_EQ(overlay->bubbleView->alpha(), 0);
}

TEST_F(OverlaysTest, CardCornersLightInTheTrackingColour) {
    // Set before the overlay is built, so the lit corner draws in pure red.
    KavriStyle::setColor(KavriStyle::Color::Primary_Tracking, 0xFF0000);
    auto overlay = std::make_shared<KavriBaseCardViewOverlay>();
    OverlayScreen screen(overlay);
    auto card = overlay->cardView();
    ASSERT_TRUE(card);
    // Only the left-bottom corner is lit; the probes below compare it with the left-top corner.
    card->isLeftBottomCornerHighlighted = true;
    const auto hole = overlay->maskRect();
    const auto image = screen.render();
    // This probe is on the hole's left edge, 25 points above its bottom, and so inside the lit
    // corner; the next probe is 25 points below the top.
    const auto lit = image->pixel(static_cast<int>(hole.minX()), static_cast<int>(hole.maxY() - 25));
    EXPECT_NEAR(lit.red, 1, 0.02);
    EXPECT_NEAR(lit.green, 0, 0.02);
    const auto unlit = image->pixel(static_cast<int>(hole.minX()), static_cast<int>(hole.minY() + 25));
    EXPECT_NEAR(unlit.blue, 1, 0.02);  // the card view's own light blue
    // The hole's middle must stay fully transparent.
    EXPECT_EQ(image->pixel(static_cast<int>(hole.midX()), static_cast<int>(hole.midY())).alpha, 0);
}

TEST_F(OverlaysTest, CardWithBottomCardHidesItWhileAServerMessageIsUp) {
    auto overlay = std::make_shared<CardWithBottomOverlay>();
    OverlayScreen screen(overlay);
    // The template overlay reports the base card overlay's layout name.
    EXPECT_EQ(overlay->getXibFile(), "KavriBaseCardViewOverlay");
    ASSERT_TRUE(overlay->bottomView);
    post(Notifications::showNewMessageView);
    runUntilIdle();
    // Hiding and showing follow the same main-queue path as the title-and-message bottom card.
    EXPECT_TRUE(overlay->bottomView->isHidden());
    post(Notifications::hideMessageView);
    runUntilIdle();
    EXPECT_FALSE(overlay->bottomView->isHidden());
    overlay->cleanup();
    post(Notifications::showNewMessageView);
    runUntilIdle();
    EXPECT_FALSE(overlay->bottomView->isHidden());
}

TEST_F(OverlaysTest, ZoomRectOfASquareHoleOnTheTallScreen) {
    auto overlay = std::make_shared<CardWithBottomOverlay>();
    OverlayScreen screen(overlay);
    auto card = std::dynamic_pointer_cast<KavriTransparentCardView>(overlay->maskView.lock());
    ASSERT_TRUE(card);
    // Setting the mask height to the mask width makes the hole square.
    card->customizedMaskHeight = card->maskRect().width();
    const auto zoom = overlay->calculateNewZoomRect(CardDesignInfo({446, 332}, {670, 670}, {144, 54}));
    // The expected rect is square, 470.4 on each side, and starts left of the screen at minX
    // -83.4.
    EXPECT_NEAR(zoom.minX(), -83.4, 0.1);
    EXPECT_NEAR(zoom.minY(), 71.8, 0.1);
    EXPECT_NEAR(zoom.width(), 470.4, 0.1);
    EXPECT_NEAR(zoom.height(), 470.4, 0.1);
}

}  // namespace
}  // namespace kavri
