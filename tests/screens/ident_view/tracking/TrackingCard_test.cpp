/*
 * Checks the tracking card in two layers. First, the plain geometry: a tracker homography is
 * projected from the camera frame onto the screen, the card's corner-highlight band is computed
 * from that projection, and the corner points are sorted. Then the overlay itself, run under a
 * manual clock. A result is handed over on a thread of its own, but the views change only when the
 * main queue runs in `runUntilIdle`. The card freezes when its watched service reaches SUCCESS,
 * and it listens only between create/show and clean-up. The card writes the geometry it last drew
 * into `KavriLastCardResult::shared()`, and the last-success card reads it from there. Pixel
 * checks and gallery renders over a synthetic camera frame finish the file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "FakeCaptureService.hpp"
#include "ListeningTracker.hpp"
#include "ManualClockFixture.hpp"
#include "ProfilePicture.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/KavriOverlayFactory.hpp"
#include "screens/ident_view/base_overlay/KavriMessageBottomViewOverlay.hpp"
#include "screens/ident_view/security/KavriSecurityProcessingCardOverlay.hpp"
#include "screens/ident_view/tracking/KavriLastCardResult.hpp"
#include "screens/ident_view/tracking/KavriLastSuccessTrackingCardOverlay.hpp"
#include "screens/ident_view/tracking/KavriStateObserverTrackingCardOverlay.hpp"
#include "services/KavriServiceBase.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {
namespace {

using platform::Point;
using platform::Rect;

/// A tracker result whose homography maps the target onto the frame.
std::shared_ptr<KavriTrackingResult> trackedResult(const Matrix3f& homography, int width, int height,
                                                   bool successful = true) {
    // Sets only the four fields the tests vary; a result with `successful` false and a zero size
    // stands for a lost document.
    auto result = std::make_shared<KavriTrackingResult>();
    result->successfull = successful;
    result->homography = homography;
    result->targetWidth = width;
    result->targetHeight = height;
    return result;
}
// Row-major pure translation: a target point (u, v) maps to (u + x, v + y), so the target's top
// left corner lands at (x, y).
Matrix3f translation(float x, float y) {
    return Matrix3f(1, 0, x, 0, 1, y, 0, 0, 1);
}

/// The cut-out of the card view on the tall phone (375 × 812), from its design constants.
const Rect tallCard{20.944, 122.849, 333.112, 219.684};
// Tolerance in points; the expected geometry is written to three decimals.
constexpr double kNear = 1e-3;

// Origin and size are checked one by one, so a failure names the coordinate that is off.
void expectRectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.minX(), expected.minX(), kNear);
    EXPECT_NEAR(actual.minY(), expected.minY(), kNear);
    EXPECT_NEAR(actual.width(), expected.width(), kNear);
    EXPECT_NEAR(actual.height(), expected.height(), kNear);
}

// The profile is set before the card is built, so its cut-out is laid out for the tall phone.
TEST(TrackingCardGeometry, TheCardViewCutOutOnTheTallPhone) {
    platform::Screen::main().setProfile(platform::DeviceProfile::tall());
    KavriTransparentCardView card(Rect{0, 0, 375, 812});
    expectRectNear(card.maskRect(), tallCard);
}

// Each case projects a translated target from a 1920 × 1080 camera onto a 375 × 812 screen, then
// computes the band against `tallCard` with a padding of 5.
TEST(TrackingCardGeometry, ProjectionAndBand) {
    struct Case {
        const char* name;
        Matrix3f homography;
        int targetWidth, targetHeight;
        std::optional<double> rootHeight;
        Rect band;
        std::array<bool, 4> lit;  // left top, right top, left bottom, right bottom
        double margin, mashHeight;
    };
    // The long side, 1920, is scaled onto the screen height: s = 812 / 1920 ≈ 0.4229. The short
    // side becomes 456.75 points and is centred on the 375-point width.
    const KavriCameraDimensions camera{1920, 1080};
    const std::vector<Case> cases = {
        // The document's left edge lies in the card, its right edge beyond the card's right side.
        {"translated document wider than the card",
         translation(150, 400),
         800,
         500,
         812,
         {20.944, 122.849, 333.112, 262.353},
         {true, false, true, false},
         0,
         257.353},
        // Above 10 points the band starts at 10; no corner lies in the card's width.
        {"document at the frame's corner",
         Matrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1),
         100,
         50,
         812,
         {20.944, 10, 333.112, 337.533},
         {false, false, false, false},
         -112.849,
         332.533},
        // Below the root height - 20 the band ends there; the lower corners fall outside it.
        {"document reaching below the screen",
         translation(250, 1000),
         600,
         1000,
         812,
         {20.944, 122.849, 333.112, 674.151},
         {true, true, false, false},
         0,
         669.151},
        // A small document never shrinks the band below the card.
        {"small document inside the card",
         translation(300, 500),
         400,
         300,
         812,
         {20.944, 122.849, 333.112, 224.684},
         {true, true, true, true},
         0,
         219.684},
        {"small document out to the left",
         translation(50, 500),
         400,
         300,
         812,
         {20.944, 122.849, 333.112, 224.684},
         {false, true, false, true},
         0,
         219.684},
        // Without a root view the limit is -20: the band reaches far up and ends with the card.
        {"no root view",
         translation(150, 400),
         800,
         500,
         std::nullopt,
         {20.944, -239.684, 333.112, 587.217},
         {true, false, false, false},
         -362.533,
         582.217},
    };
    // In case 1 the corners run from x = 150·s − 40.875 ≈ 22.56 to 949·s − 40.875 ≈ 360.48, past
    // the card's right side at 354.056. So only the left corners are lit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = TrackedDocumentOnScreen::project(
            *trackedResult(c.homography, c.targetWidth, c.targetHeight), camera, 0, {375, 812});
        // In the cases with a root view, the band spans the card's width. It starts at the higher
        // of the card's top and the document's top, never above 10. It ends 5 below the lower
        // bottom, never past 812 − 20 + 5 = 797. In case 1 it ends at 899·s + 5 ≈ 385.2 = 122.849
        // + 262.353.
        const auto highlight = CardCornerHighlight::compute(document, tallCard, c.rootHeight, 5);
        expectRectNear(highlight.band, c.band);
        EXPECT_EQ(
            (std::array<bool, 4>{highlight.isLeftTopCornerHighlighted, highlight.isRightTopCornerHighlighted,
                                 highlight.isLeftBottomCornerHighlighted, highlight.isRightBottomCornerHighlighted}),
            c.lit);
        // The margin is band top minus card top. In case 2 that is 10 − 122.849 = −112.849.
        EXPECT_NEAR(highlight.highlightedTopCornerMargin, c.margin, kNear);
        // The mash height is the band height minus the padding: 262.353 − 5 = 257.353 in case 1.
        EXPECT_NEAR(highlight.highlightedMashHeight, c.mashHeight, kNear);
    }
}

TEST(TrackingCardGeometry, ProjectionScalesTheLongSideOntoTheScreenHeightAndCentresTheShortSide) {
    // Case 1 by hand: s = 812 / 1920, tx = -40.875.
    const auto document =
        TrackedDocumentOnScreen::project(*trackedResult(translation(150, 400), 800, 500), {1920, 1080}, 0, {375, 812});
    // The centring offset comes from (1080·s − 375)·−0.5 = (456.75 − 375)·−0.5 = −40.875.
    const float s = 812.0f / 1920.0f;
    EXPECT_NEAR(document.points[0].x, 150 * s - 40.875, 1e-4);
    // Point 2 is the target's far corner (width − 1, height − 1) = (799, 499), translated to (949,
    // 899).
    EXPECT_NEAR(document.points[2].x, 949 * s - 40.875, 1e-4);
    EXPECT_NEAR(document.points[2].y, 899 * s, 1e-4);
    // The bounds are 799·s by 499·s, because the target's corners sit at 0 and size − 1.
    expectRectNear(document.bounds, {150 * s - 40.875, 400 * s, 799 * s, 499 * s});

    // Without a capture session the camera is 1 × 1: every corner lands far off the card.
    const auto lost =
        TrackedDocumentOnScreen::project(*trackedResult(translation(150, 400), 800, 500), {1, 1}, 0, {375, 812});
    // With a 1 × 1 camera, s = 812 and the offset is (812 − 375)·−0.5 = −218.5. This gives x ≈
    // 121581.5, so the tolerance is 1 point for float rounding at that size.
    EXPECT_NEAR(lost.points[0].x, 150 * 812 + (1 * 812 - 375) * -0.5, 1);
    // Every corner lies hundreds of points outside the band, so none is lit.
    const auto highlight = CardCornerHighlight::compute(lost, tallCard, 812, 5);
    EXPECT_FALSE(highlight.isLeftTopCornerHighlighted || highlight.isRightTopCornerHighlighted ||
                 highlight.isLeftBottomCornerHighlighted || highlight.isRightBottomCornerHighlighted);
}

TEST(TrackingCardGeometry, TheBandIncludesItsLeftAndTopEdgesOnly) {
    // The root is so low that the band is pulled up to 290 - 200 = 90 and ends with the card at
    // 300 + 5: the band is (20, 90) to (320, 305).
    TrackedDocumentOnScreen document;
    // Three corners sit exactly on band edges; the third lies 0.001 inside both the right and the
    // bottom edge.
    document.points = {Point{20, 100}, Point{320, 100}, Point{319.999, 304.999}, Point{20, 305}};
    document.bounds = {20, 100, 300, 205};
    // Card (20, 100, 300 × 200), root height 310, padding 5.
    const auto highlight = CardCornerHighlight::compute(document, {20, 100, 300, 200}, 310, 5);
    expectRectNear(highlight.band, {20, 90, 300, 215});
    EXPECT_TRUE(highlight.isLeftTopCornerHighlighted);      // on the left edge
    EXPECT_FALSE(highlight.isRightTopCornerHighlighted);    // on the right edge
    EXPECT_TRUE(highlight.isRightBottomCornerHighlighted);  // just inside the far corner
    EXPECT_FALSE(highlight.isLeftBottomCornerHighlighted);  // on the bottom edge
}

// From the cases: the points are sorted by y with a stable sort, and the first two form the top
// pair. Within each pair the smaller x is the left one; on equal x the earlier point is the left
// one.
TEST(TrackingCardGeometry, CornersAreNamedByAStableSortOnY) {
    struct Case {
        const char* name;
        std::array<Point, 4> points;  // in the target rectangle's order
        ScreenCorners expected;
    };
    const std::vector<Case> cases = {
        {"upright", {Point{0, 0}, Point{10, 0}, Point{10, 5}, Point{0, 5}}, {{0, 0}, {10, 0}, {0, 5}, {10, 5}}},
        {"upside down", {Point{10, 5}, Point{0, 5}, Point{0, 0}, Point{10, 0}}, {{0, 0}, {10, 0}, {0, 5}, {10, 5}}},
        // The right point and the left point share y = 50: the right one comes first in the
        // rectangle's order, so it joins the top pair.
        {"diamond",
         {Point{50, 0}, Point{100, 50}, Point{50, 100}, Point{0, 50}},
         {{50, 0}, {100, 50}, {0, 50}, {50, 100}}},
        // Equal x in the top pair: the earlier point (after sorting by y) is the left one.
        {"top pair on one vertical",
         {Point{40, 10}, Point{40, 0}, Point{60, 80}, Point{20, 90}},
         {{40, 0}, {40, 10}, {20, 90}, {60, 80}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the upside-down case, (10, 5) and (0, 5) sort after the two y = 0 points, then split
        // by x into left bottom (0, 5) and right bottom (10, 5).
        const auto sorted = ScreenCorners::sorted(c.points);
        EXPECT_EQ(sorted.leftTop, c.expected.leftTop);
        EXPECT_EQ(sorted.rightTop, c.expected.rightTop);
        EXPECT_EQ(sorted.leftBottom, c.expected.leftBottom);
        EXPECT_EQ(sorted.rightBottom, c.expected.rightBottom);
    }
}

/// Counts the tracker results that reach the card.
class CountingCard : public KavriStateObserverTrackingCardOverlay {
public:
    using KavriStateObserverTrackingCardOverlay::KavriStateObserverTrackingCardOverlay;
    // The count rises on the tracker's thread before the base class runs. So it counts every
    // delivered result, including one whose queued view update later does nothing.
    void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) override {
        ++results;
        KavriStateObserverTrackingCardOverlay::onTrackerResult(result);
    }
    // It is atomic because it is written on the tracker's thread and read on the test thread.
    std::atomic<int> results{0};
};

class TrackingCardTest : public test::ManualClockTest {
protected:
    // The order matters: the shared last result is cleared so no earlier test's geometry reaches a
    // last-success card. The tall profile is set before the window is made, so the window is 375 ×
    // 812 and matches `tallCard`.
    void SetUp() override {
        ManualClockTest::SetUp();
        KavriStyle::reset();
        platform::Screen::main().setProfile(platform::DeviceProfile::tall());
        KavriLastCardResult::shared() = {};
        window = platform::Window::make();
    }
    void TearDown() override {
        // The listener test resets `card`, hence the null check.
        if (card) card->cleanup();
        // This drops the texts a test imported, so none carries over to the next test.
        KavriTextService::shared().reset();
        ManualClockTest::TearDown();
    }
    // `createView` is called before `onShow`. The listener test shows that the tracker listener is
    // added in `createView` and the motion listener in `onShow`.
    void show(KavriOverlayView& overlay) {
        root = overlay.createView(window->bounds());
        window->addSubview(root);
        root->layoutIfNeeded();
        overlay.onShow(nullptr);
    }
    /// Hands `result` to the listeners on a thread of its own, as the tracker does.
    void track(const std::shared_ptr<KavriTrackingResult>& result) {
        // The join means the delivery has finished when this returns. Any view change it queued
        // waits for `runUntilIdle`.
        std::thread tracker([this, result] { tracking->deliver(result); });
        tracker.join();
    }
    void changeStateOnServiceThread(ServiceState state) {
        // The state change comes from another thread, as it does from a running service; the card
        // has to move its reaction onto the main queue.
        std::thread worker([this, state] { service->changeOwnStateTo(state); });
        worker.join();
    }
    /// `view` lies inside the window's safe area.
    void expectInSafeArea(const platform::View& view, const platform::DeviceProfile& profile) const {
        // The check runs in window coordinates. Horizontally only the screen edges count;
        // vertically the top and bottom insets do.
        const auto frame = view.convertRect(view.bounds(), window.get());
        EXPECT_GE(frame.minX(), 0);
        EXPECT_LE(frame.maxX(), profile.size.width);
        EXPECT_GE(frame.minY(), profile.safeAreaInsets.top);
        EXPECT_LE(frame.maxY(), profile.size.height - profile.safeAreaInsets.bottom);
    }
    // Same order as the geometry cases: left top, right top, left bottom, right bottom.
    std::array<bool, 4> litCorners() const {
        auto view = card->cardView();
        return {view->isLeftTopCornerHighlighted, view->isRightTopCornerHighlighted,
                view->isLeftBottomCornerHighlighted, view->isRightBottomCornerHighlighted};
    }

    std::shared_ptr<test::ListeningTracker> tracking = std::make_shared<test::ListeningTracker>();
    std::shared_ptr<KavriMotionService> motion = std::make_shared<KavriMotionService>();
    std::shared_ptr<test::FakeCaptureService> camera = std::make_shared<test::FakeCaptureService>();
    std::shared_ptr<KavriServiceBase> service = std::make_shared<KavriServiceBase>(nullptr);
    // The card watches `service` and listens to the three sources built above.
    std::shared_ptr<CountingCard> card =
        std::make_shared<CountingCard>(service, false, KavriTrackingCardOverlay::Sources{tracking, motion, camera});
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::View> root;

    // These are the same documents as "translated document wider than the card" and "document at
    // the frame's corner" in the geometry cases, so their expected values carry over.
    const std::shared_ptr<KavriTrackingResult> wideDocument = trackedResult(translation(150, 400), 800, 500);
    const std::shared_ptr<KavriTrackingResult> cornerDocument =
        trackedResult(Matrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), 100, 50);
    // An unsuccessful, zero-size result with a default matrix.
    const std::shared_ptr<KavriTrackingResult> lost = trackedResult(Matrix3f(), 0, 0, false);
};

TEST_F(TrackingCardTest, FollowsTheDocumentOnTheMainQueueAndKeepsTheGeometryWhenItIsLost) {
    show(*card);
    track(wideDocument);
    // Nothing is lit yet: the projected result is still waiting on the main queue.
    EXPECT_EQ(litCorners(), (std::array<bool, 4>{false, false, false, false})) << "views change on the main queue";
    runUntilIdle();
    auto view = card->cardView();
    EXPECT_EQ(litCorners(), (std::array<bool, 4>{true, false, true, false}));
    EXPECT_NEAR(view->highlightedTopCornerMargin, 0, kNear);
    EXPECT_NEAR(view->highlightedMashHeight, 257.353, kNear);
    // The drawn geometry is also kept in the shared last result.
    EXPECT_NEAR(KavriLastCardResult::shared().highlightedMashHeight, 257.353, kNear);

    track(cornerDocument);
    runUntilIdle();
    EXPECT_NEAR(view->highlightedTopCornerMargin, -112.849, kNear);
    EXPECT_NEAR(KavriLastCardResult::shared().highlightedTopCornerMargin, -112.849, kNear);
    // Both blocks are queued before the queue runs. The lost one runs last: it clears the lit
    // corners but leaves margin and mash height at the wide document's values.
    track(wideDocument);
    track(lost);
    runUntilIdle();
    EXPECT_EQ(litCorners(), (std::array<bool, 4>{false, false, false, false}));
    EXPECT_NEAR(view->highlightedTopCornerMargin, 0, kNear);
    EXPECT_NEAR(view->highlightedMashHeight, 257.353, kNear);
    EXPECT_NEAR(KavriLastCardResult::shared().highlightedMashHeight, 257.353, kNear);
}

// FAILURE changes nothing on the card. SUCCESS sets `isIgnoringTrackingInfo`, lights all four
// corners in the confirmation colour and keeps the last geometry.
TEST_F(TrackingCardTest, SuccessOfTheWatchedServiceFreezesTheCardInTheConfirmationColour) {
    show(*card);
    track(wideDocument);
    runUntilIdle();
    changeStateOnServiceThread(ServiceState::FAILURE);
    runUntilIdle();
    EXPECT_FALSE(card->isIgnoringTrackingInfo);
    EXPECT_EQ(card->cardView()->highlightedCornerColor, KavriStyle::color(KavriStyle::Color::Primary_Tracking));
    EXPECT_EQ(litCorners(), (std::array<bool, 4>{true, false, true, false})) << "failure leaves the card";

    changeStateOnServiceThread(ServiceState::SUCCESS);
    runUntilIdle();
    auto view = card->cardView();
    EXPECT_TRUE(card->isIgnoringTrackingInfo);
    EXPECT_EQ(view->highlightedCornerColor, KavriStyle::color(KavriStyle::Color::Confirmation));
    EXPECT_EQ(litCorners(), (std::array<bool, 4>{true, true, true, true}));

    // Results delivered after the freeze neither move the geometry nor darken a corner.
    for (const auto& later : {cornerDocument, lost}) track(later);
    runUntilIdle();
    EXPECT_EQ(litCorners(), (std::array<bool, 4>{true, true, true, true}));
    EXPECT_NEAR(view->highlightedMashHeight, 257.353, kNear);
    EXPECT_NEAR(KavriLastCardResult::shared().highlightedMashHeight, 257.353, kNear);

    // Shown again, the card follows the tracker from the start.
    card->cleanup();
    // Removing the root before showing again gives the new root view a clean place in the window.
    root->removeFromSuperview();
    show(*card);
    track(cornerDocument);
    runUntilIdle();
    EXPECT_FALSE(card->isIgnoringTrackingInfo);
    // After a clean-up and a new show the freeze is gone: the corner document's −112.849 is
    // applied.
    EXPECT_NEAR(card->cardView()->highlightedTopCornerMargin, -112.849, kNear);
}

// Two results are queued, then the card is frozen synchronously on the test thread. When the queue
// runs, neither block applies, so the margin keeps its initial 0.
TEST_F(TrackingCardTest, AResultOnItsWayWhenTheCardFreezesChangesNothing) {
    show(*card);
    track(cornerDocument);  // projected, its block still queued
    track(lost);
    card->setAllCornerColor(KavriStyle::color(KavriStyle::Color::Confirmation));
    runUntilIdle();
    EXPECT_EQ(litCorners(), (std::array<bool, 4>{true, true, true, true}));
    EXPECT_EQ(card->cardView()->highlightedTopCornerMargin, 0);
    EXPECT_EQ(KavriLastCardResult::shared().highlightedTopCornerMargin, 0);
}

// Tracks the listener counts across the card's life: one tracker listener after `createView`, one
// motion listener after `onShow`, none after `cleanup`.
TEST_F(TrackingCardTest, ListensFromCreateAndShowUntilCleanUpOrRelease) {
    root = card->createView(window->bounds());
    EXPECT_EQ(tracking->listenerCount(), 1u);
    EXPECT_TRUE(motion->listeners().empty());
    card->onShow(nullptr);
    EXPECT_EQ(motion->listeners().size(), 1u);
    track(wideDocument);
    EXPECT_EQ(card->results, 1);

    // Results counts both this result and the wide one, since both reach the listener before the
    // clean-up. The three results delivered later do not reach it.
    track(cornerDocument);  // queued before the clean-up
    card->cleanup();
    EXPECT_EQ(tracking->listenerCount(), 0u);
    EXPECT_TRUE(motion->listeners().empty());
    // These deliveries and the SUCCESS below come after the clean-up and must not change the card.
    for (int i = 0; i < 3; ++i) track(wideDocument);
    changeStateOnServiceThread(ServiceState::SUCCESS);
    runUntilIdle();
    EXPECT_EQ(card->results, 2);
    EXPECT_FALSE(card->isIgnoringTrackingInfo) << "the service is no longer watched";
    EXPECT_EQ(litCorners(), (std::array<bool, 4>{false, false, false, false})) << "stale blocks do nothing";

    // A card released while listening leaves no listener behind.
    root = card->createView(window->bounds());
    card->onShow(nullptr);
    card.reset();
    root.reset();
    // Releasing the card alone takes its listeners off the tracker and the motion service.
    EXPECT_EQ(tracking->listenerCount(), 0u);
    EXPECT_TRUE(motion->listeners().empty());
    // A state change on the watched service after the release must run through the queue without
    // reaching the card.
    changeStateOnServiceThread(ServiceState::STARTED);
    runUntilIdle();
}

// Before any tracking the last-success card shows margin 0 and mash height 0, all corners lit in
// the confirmation colour.
TEST_F(TrackingCardTest, LastSuccessCardRepeatsTheLastGeometryWithAllCornersConfirmed) {
    auto success = std::make_shared<KavriLastSuccessTrackingCardOverlay>();
    show(*success);
    auto view = success->cardView();
    EXPECT_EQ(view->highlightedTopCornerMargin, 0);
    EXPECT_EQ(view->highlightedMashHeight, 0) << "before any tracking: the card's own height";
    EXPECT_EQ(view->highlightedCornerColor, KavriStyle::color(KavriStyle::Color::Confirmation));
    EXPECT_TRUE(view->isLeftTopCornerHighlighted && view->isRightTopCornerHighlighted &&
                view->isLeftBottomCornerHighlighted && view->isRightBottomCornerHighlighted);
    success->cleanup();
    root->removeFromSuperview();

    show(*card);
    track(cornerDocument);
    runUntilIdle();
    card->cleanup();
    root->removeFromSuperview();
    show(*success);
    // After the tracking card has drawn the corner document, the last-success card repeats case 2:
    // −112.849 and 332.533.
    EXPECT_NEAR(success->cardView()->highlightedTopCornerMargin, -112.849, kNear);
    EXPECT_NEAR(success->cardView()->highlightedMashHeight, 332.533, kNear);
    success->cleanup();
}

/// Close to `expected` in each channel, fully opaque.
::testing::AssertionResult isColour(const platform::Color& actual, const platform::Color& expected) {
    // Channels are compared on a 0–1 scale within 2.5/255. On a failure the actual colour is
    // printed as 0–255 channels and alpha.
    const double tolerance = 2.5 / 255;
    if (std::abs(actual.red - expected.red) < tolerance && std::abs(actual.green - expected.green) < tolerance &&
        std::abs(actual.blue - expected.blue) < tolerance && actual.alpha > 0.99)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.red * 255 << ", " << actual.green * 255 << ", "
                                         << actual.blue * 255 << ", " << actual.alpha << ")";
}

TEST_F(TrackingCardTest, LitCornerMarksAreDrawnInTheTrackingColourAndDarkOnesInTheNormalColour) {
    show(*card);
    track(wideDocument);
    runUntilIdle();
    window->layoutIfNeeded();
    // The root is rendered at scale 1, so pixel coordinates equal points.
    auto image = platform::Renderer::render(*root, 1);
    const auto hole = card->maskRect();
    const auto view = card->cardView();
    // The vertical legs of the upper marks run along the hole's sides, 10 to 31 points below its top.
    const int y = int(hole.minY() + 20);
    // The wide document lights the left corners and leaves the right ones dark.
    EXPECT_TRUE(isColour(image->pixel(int(hole.minX()), y), KavriStyle::color(KavriStyle::Color::Primary_Tracking)));
    EXPECT_TRUE(isColour(image->pixel(int(hole.maxX()), y), view->normalCornerColor));
    // The lit frame follows the document down: the left bottom mark sits 257.353 + 5 below the frame's top.
    const int bottomY = int(hole.minY() - 2.5 + 257.353 + 5 - 20);
    EXPECT_TRUE(
        isColour(image->pixel(int(hole.minX()), bottomY), KavriStyle::color(KavriStyle::Color::Primary_Tracking)));
}

/// The tracking card over a frame of the synthetic document scene, as the reading screens lay it
/// over the camera preview: following a tracked document, frozen on success, and the last
/// success card. Writes capture-renders/<profile>/ below the working folder.
TEST_F(TrackingCardTest, RendersOverTheCameraFrameAtEveryProfile) {
    // The frame is 1080 wide and 1920 tall, matching the 1920 × 1080 camera whose long side the
    // card's projection scales onto the screen height.
    const cv::Size frameSize{1080, 1920};  // portrait, as the tracker's homography maps into it
    platform::DocumentTrajectory trajectory;
    trajectory.centreOffset = {0.1, -0.21};  // in the card, reaching out beyond its right side
    const platform::SyntheticDocumentScene scene(3, trajectory);
    // The frame is rendered at time 0. Without its corners no homography can be built, hence the
    // assert.
    const auto frame = scene.render(0, frameSize);
    ASSERT_TRUE(frame.corners);
    cv::Mat rgba;
    // The scene renders BGR, while `Image::fromRgba` takes RGBA bytes.
    cv::cvtColor(frame.image, rgba, cv::COLOR_BGR2RGBA);
    const auto cameraFrame = platform::Image::fromRgba(rgba.cols, rgba.rows, rgba.data);

    // The target is the document as printed; its rectangle maps onto the frame's corners.
    const int targetWidth = 856, targetHeight = 540;
    // The corners are at 0 and size − 1, the same convention the projection uses for the target
    // rectangle.
    const std::vector<cv::Point2f> target = {{0, 0},
                                             {float(targetWidth - 1), 0},
                                             {float(targetWidth - 1), float(targetHeight - 1)},
                                             {0, float(targetHeight - 1)}};
    const std::vector<cv::Point2f> corners(frame.corners->begin(), frame.corners->end());
    // OpenCV returns a 3 × 3 matrix of doubles; it is copied row by row into the float matrix the
    // tracker result holds.
    const cv::Mat h = cv::getPerspectiveTransform(target, corners);
    const Matrix3f homography(float(h.at<double>(0, 0)), float(h.at<double>(0, 1)), float(h.at<double>(0, 2)),
                              float(h.at<double>(1, 0)), float(h.at<double>(1, 1)), float(h.at<double>(1, 2)),
                              float(h.at<double>(2, 0)), float(h.at<double>(2, 1)), float(h.at<double>(2, 2)));
    const auto document = trackedResult(homography, targetWidth, targetHeight);
    // These are the texts the factory-built success and security screens look up below.
    KavriTextService::shared().importTexts(
        {{"kavri.platform.ocr.v4.instruction.frontside.message.success", "Front side captured"},
         {"kavri.platform.securityfeature.analyzing.v4.title",
          "We are checking the security features of your document."},
         {"kavri.platform.securityfeature.analyzing.v4.header", "Analysing"}});

    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        // The profile is set before the window is made, so the window takes this profile's size.
        platform::Screen::main().setProfile(profile);
        window = platform::Window::make();
        // The preview fills the screen's height and is centred, as the card's projection assumes.
        const double s = profile.size.height / 1920;
        auto camera = std::make_shared<platform::ImageView>(cameraFrame);
        camera->setFrame({(1080 * s - profile.size.width) * -0.5, 0, 1080 * s, profile.size.height});
        window->addSubview(camera);
        // It writes the picture, then takes the root out of the window and cleans up the overlay,
        // so the next `show` starts from no view and no listeners.
        const auto writeAndTakeOff = [&](KavriOverlayView& overlay, const std::string& name) {
            window->layoutIfNeeded();
            test::writeGalleryPicture(*window, "capture-renders", name, profile);
            root->removeFromSuperview();
            overlay.cleanup();
        };

        show(*card);
        track(document);
        runUntilIdle();
        // The document reaches beyond the card's right side, so only the left corners are lit.
        EXPECT_EQ(litCorners(), (std::array<bool, 4>{true, false, true, false}));
        writeAndTakeOff(*card, "tracking-card-following");

        show(*card);
        track(document);
        runUntilIdle();
        // SUCCESS freezes the card, lighting all four corners in the confirmation colour.
        changeStateOnServiceThread(ServiceState::SUCCESS);
        runUntilIdle();
        EXPECT_EQ(litCorners(), (std::array<bool, 4>{true, true, true, true}));
        writeAndTakeOff(*card, "tracking-card-confirmed");
        service->changeOwnStateTo(ServiceState::STARTED);

        // This card draws the geometry the tracking card just stored in the shared last result.
        auto success = std::make_shared<KavriLastSuccessTrackingCardOverlay>();
        show(*success);
        writeAndTakeOff(*success, "tracking-card-last-success");

        // The last card under the screens that follow a read side and the security features,
        // built by the factory as the presenter builds them.
        KavriOverlayFactory factory;
        // Children keep the order in which they are added, so index 1 is the success message.
        auto readSide = KavriCompositeOverlayBuilder()
                            .add(factory.lastSuccessTrackingCard())
                            .add(factory.successMessageBottomView(KavriTextService::shared().text(
                                KavriTextService::Keys::kavri_platform_ocr_v4_instruction_frontside_message_success)))
                            .build();
        show(*readSide);
        window->layoutIfNeeded();
        auto successCard = std::dynamic_pointer_cast<KavriSuccessMessageBottomViewOverlay>(readSide->children()[1]);
        ASSERT_TRUE(successCard && successCard->bottomView);
        expectInSafeArea(*successCard->bottomView, profile);
        writeAndTakeOff(*readSide, "front-read-success");

        // The factory hands back the base overlay type, so it is cast before its header and
        // children are read.
        auto analysing =
            std::dynamic_pointer_cast<KavriSecurityProcessingCardOverlay>(factory.securityProcessingCard(nullptr));
        ASSERT_TRUE(analysing);
        show(*analysing);
        window->layoutIfNeeded();
        // The header is converted to window coordinates and must lie horizontally within the hole
        // of the card that is child 0.
        const auto header = analysing->headerView()->convertRect(analysing->headerView()->bounds(), window.get());
        const auto hole = std::dynamic_pointer_cast<KavriBaseCardViewOverlay>(analysing->children()[0])->maskRect();
        EXPECT_GE(header.minX(), hole.minX());
        EXPECT_LE(header.maxX(), hole.maxX());
        auto message = std::dynamic_pointer_cast<KavriMessageBottomViewOverlay>(analysing->children()[1]);
        ASSERT_TRUE(message && message->bottomView);
        expectInSafeArea(*message->bottomView, profile);
        writeAndTakeOff(*analysing, "security-analysing");
    }
}

}  // namespace
}  // namespace kavri
