/*
 * Tests the document guide overlays: the card outline, the card mask and its hole, the component
 * outline that is fitted into a band, and the tracking quadrilateral drawn from ListeningTracker
 * deliveries. Tracker deliveries and service state changes reach the overlays through the queue,
 * so each check comes after runUntilIdle. Every shown overlay is hidden at the end, and the test
 * expects that to leave the tracker with no listeners and the service with no observer. KavriStyle
 * is reset before each test, so colours set by one test do not reach another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AdditionalDocumentScreensFixture.hpp"
#include "DottedOutline.hpp"
#include "ListeningTracker.hpp"
#include "platform/ui/Renderer.hpp"
#include "screens/ident_view/document_frames/KavriCardFrameOverlay.hpp"
#include "screens/ident_view/document_frames/KavriCardMaskOverlay.hpp"
#include "screens/ident_view/document_frames/KavriTrackingFrameOverlay.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {
namespace {

// Compares each edge within 1e-3, since the expected values are rounded to three decimals.
void expectRectNear(const platform::Rect& actual, const platform::Rect& expected) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-3);
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-3);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-3);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-3);
}

/// A tracked target of 100 × 50 whose homography is `homography`.
std::shared_ptr<KavriTrackingResult> trackedTarget(const Matrix3f& homography) {
    // The corners of a 100 × 50 target run to 99 and 49, as the screen-corner test expects.
    auto result = std::make_shared<KavriTrackingResult>();
    result->successfull = true;
    result->homography = homography;
    result->targetWidth = 100;
    result->targetHeight = 50;
    return result;
}

// Leaves the target corners unchanged before the screen scaling.
const Matrix3f identity(1, 0, 0, 0, 1, 0, 0, 0, 1);

class DocumentFramesTest : public test::AdditionalDocumentScreensTest {
protected:
    void SetUp() override {
        AdditionalDocumentScreensTest::SetUp();
        KavriStyle::reset();
    }
    std::shared_ptr<test::ListeningTracker> tracker = std::make_shared<test::ListeningTracker>();
};

TEST_F(DocumentFramesTest, TheCardOutlineAndTheMaskHoleTakeTheirShareOfTheView) {
    auto outline = std::make_shared<KavriCardFrameOverlay>();
    outline->createView({0, 0, 400, 800});
    ASSERT_TRUE(outline->dottedLineImage);
    // In a 400-wide view the outline keeps 30 points on each side: 30 + 340 + 30.
    expectRectNear(outline->dottedLineImage->frame(), {30, 211.778, 340, 264.444});

    auto mask = std::make_shared<KavriCardMaskOverlay>();
    auto root = mask->createView({0, 0, 390, 844});
    // The hole keeps 15 points on each side of a 390-wide view, so it is 360 wide.
    expectRectNear(KavriCardMaskOverlay::holeRect(root->bounds()), {15, 251.333, 360, 281.333});
    ASSERT_EQ(root->layer()->sublayers().size(), 1u);
    auto layer = std::dynamic_pointer_cast<platform::ShapeLayer>(root->layer()->sublayers().front());
    ASSERT_TRUE(layer);
    // The even-odd rule leaves the inner area unfilled while the rest is dimmed at half opacity.
    EXPECT_TRUE(layer->evenOddFillRule);
    EXPECT_DOUBLE_EQ(layer->opacity, 0.5);
}

TEST_F(DocumentFramesTest, EveryOutlineOverlayDrawsTheDottedGuideInThePrimaryColour) {
    openComponent("utilityBill");
    auto card = std::make_shared<KavriCardFrameOverlay>();
    auto tracking = std::make_shared<KavriTrackingServiceCardFrameOverlay>(tracker);
    auto component = std::make_shared<KavriDocumentComponentCardFrameOverlay>(start);
    for (const auto& overlay : std::vector<std::shared_ptr<KavriCardFrameOverlay>>{card, tracking, component}) {
        SCOPED_TRACE(overlay->className());
        auto root = overlay->createView({0, 0, 375, 812});
        if (overlay == component) component->enableViewPort({0, 100, 375, 500});
        ASSERT_TRUE(overlay->dottedLineImage);
        // The render is taken at scale 2, and the probe is given the same scale to map the frame's
        // points to pixels.
        const double scale = 2;
        const auto seen =
            test::DottedOutline::probe(*platform::Renderer::render(*root, scale), overlay->dottedLineImage->frame(),
                                       scale, KavriStyle::color(KavriStyle::Color::Primary));
        EXPECT_GE(seen.dots, 12) << "a row of dots along the top edge";
        EXPECT_TRUE(seen.inkColoured);
        EXPECT_TRUE(seen.middleClear) << "the camera picture shows through the guide";
        overlay->cleanup();
    }
}

TEST_F(DocumentFramesTest, TheDocumentOutlineIsCentredInTheBandAndEmptyWithoutRatioOrHeight) {
    openComponent("utilityBill");  // 3 wide for 4 high
    auto outline = std::make_shared<KavriDocumentComponentCardFrameOverlay>(start);
    outline->createView({0, 0, 375, 812});
    EXPECT_FALSE(outline->dottedLineImage) << "nothing before the band is known";
    outline->enableViewPort({10, 100, 375, 500});
    ASSERT_TRUE(outline->dottedLineImage);
    const auto frame = outline->dottedLineImage->frame();
    // For utilityBill the height is 4/3 of the width. The 375 × 500 band is filled exactly: 500
    // high, 375 wide.
    EXPECT_NEAR(frame.height() * 3, frame.width() * 4, 1e-6);
    EXPECT_DOUBLE_EQ(frame.midX(), 375.0 / 2);  // the band's x is not added
    EXPECT_DOUBLE_EQ(frame.midY(), 100 + 500.0 / 2);

    // A band of zero height gives a zero-size outline at its centre, (187.5, 100).
    outline->enableViewPort({0, 100, 375, 0});
    EXPECT_EQ(outline->dottedLineImage->frame(), (platform::Rect{187.5, 100, 0, 0}));
    // A component the server has not described yet has no ratios.
    auto noRatio = std::make_shared<KavriDocumentComponentCardFrameOverlay>(
        std::make_shared<KavriStartDocumentComponentService>(sender));
    noRatio->createView({0, 0, 375, 812});
    noRatio->enableViewPort({0, 100, 375, 500});
    // Without ratios the outline is zero-size at the band's centre, 100 + 250 = 350.
    EXPECT_EQ(noRatio->dottedLineImage->frame(), (platform::Rect{187.5, 350, 0, 0}));
}

TEST_F(DocumentFramesTest, TheTrackedTargetIsScaledToTheScreenHeightCentredAndTruncated) {
    // The scale is s = 812/1920 ≈ 0.4229, and the 1080 side scaled to ≈ 456.75 is centred, so tx ≈
    // −40.875. Truncating toward zero gives left −40, right trunc(0.994) = 0 and bottom
    // trunc(20.72) = 20.
    const auto corners = KavriTrackingFrameOverlay::screenCorners(*trackedTarget(identity), {1920, 1080}, {375, 812});
    ASSERT_TRUE(corners);
    const float s = 812.0f / 1920.0f;
    const float tx = (375.0f - 1080.0f * s) * 0.5f;
    const double left = std::trunc(tx), right = std::trunc(tx + 99 * s), bottom = std::trunc(49 * s);
    EXPECT_EQ((*corners)[0], (platform::Point{left, 0}));
    EXPECT_EQ((*corners)[1], (platform::Point{right, 0}));
    EXPECT_EQ((*corners)[2], (platform::Point{right, bottom}));
    EXPECT_EQ((*corners)[3], (platform::Point{left, bottom}));
}

TEST_F(DocumentFramesTest, CornersThatCannotBeOnScreenHideTheFrame) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN, both infinities, and a value too large for 64 bits once scaled each give no corners.
    for (const auto& [name, homography] : {std::pair{"NaN", Matrix3f(nan, 0, 0, 0, 1, 0, 0, 0, 1)},
                                           std::pair{"+inf", Matrix3f(inf, 0, 0, 0, 1, 0, 0, 0, 1)},
                                           std::pair{"-inf", Matrix3f(1, 0, 0, 0, -inf, 0, 0, 0, 1)},
                                           std::pair{"beyond 64 bits", Matrix3f(1e30f, 0, 0, 0, 1, 0, 0, 0, 1)}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(KavriTrackingFrameOverlay::screenCorners(*trackedTarget(homography), {1920, 1080}, {375, 812}));

        auto frame = std::make_shared<KavriTrackingFrameOverlay>(tracker, camera);
        show(*frame, nullptr);
        // A valid target first, so the frame has a layer to lose.
        tracker->deliver(trackedTarget(identity));
        runUntilIdle();
        ASSERT_TRUE(frame->frameLayer);
        tracker->deliver(trackedTarget(homography));
        runUntilIdle();
        EXPECT_FALSE(frame->frameLayer);
        EXPECT_TRUE(frame->view->layer()->sublayers().empty());
        hide(*frame);
        // Hiding must detach the overlay from the tracker.
        EXPECT_EQ(tracker->listenerCount(), 0u);
    }
}

TEST_F(DocumentFramesTest, OneQuadrilateralAtATimeInTheColourOfTheObservedResult) {
    // Distinct colours let the checks tell the two roles apart.
    KavriStyle::setColor(KavriStyle::Color::Confirmation, 0x00FF00);
    KavriStyle::setColor(KavriStyle::Color::Primary_Tracking, 0x0000FF);
    capture->start(SessionState::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE);
    auto frame = std::make_shared<KavriStateObserverTrackingFrameOverlay>(capture, tracker, camera);
    show(*frame, nullptr);
    tracker->deliver(trackedTarget(identity));
    // Two deliveries still leave one sublayer, so the quadrilateral is replaced, not stacked.
    tracker->deliver(trackedTarget(identity));
    runUntilIdle();
    ASSERT_TRUE(frame->frameLayer);
    EXPECT_EQ(frame->view->layer()->sublayers().size(), 1u);
    EXPECT_EQ(frame->frameLayer->strokeColor, KavriStyle::color(KavriStyle::Color::Primary_Tracking));
    EXPECT_DOUBLE_EQ(frame->frameLayer->lineWidth, 4);

    // SUCCESS and RUNNING stroke in the confirmation colour, FAILURE in the tracking colour.
    for (const auto& [state, role] : {std::pair{ServiceState::SUCCESS, KavriStyle::Color::Confirmation},
                                      std::pair{ServiceState::RUNNING, KavriStyle::Color::Confirmation},
                                      std::pair{ServiceState::FAILURE, KavriStyle::Color::Primary_Tracking}}) {
        SCOPED_TRACE(rawValue(state));
        capture->changeOwnStateTo(state);
        runUntilIdle();
        EXPECT_EQ(frame->frameLayer->strokeColor, KavriStyle::color(role));
    }
    // A failed delivery removes the quadrilateral.
    tracker->deliver(false);
    runUntilIdle();
    EXPECT_FALSE(frame->frameLayer);

    // After the clean-up neither the tracker nor the service reaches the overlay.
    hide(*frame);
    EXPECT_EQ(tracker->listenerCount(), 0u);
    capture->changeOwnStateTo(ServiceState::SUCCESS);
    runUntilIdle();
    // The last state seen was FAILURE, so the border keeps the tracking colour even after SUCCESS,
    // because the service no longer reaches the overlay.
    EXPECT_EQ(frame->borderColor, KavriStyle::color(KavriStyle::Color::Primary_Tracking));
}

TEST_F(DocumentFramesTest, TheTrackingCardOutlineHidesWhileTheDocumentIsHeld) {
    auto outline = std::make_shared<KavriTrackingServiceCardFrameOverlay>(tracker);
    show(*outline, nullptr);
    // A held document hides the outline, and a lost one shows it again.
    tracker->deliver(true);
    runUntilIdle();
    EXPECT_TRUE(outline->view->isHidden());
    tracker->deliver(false);
    runUntilIdle();
    EXPECT_FALSE(outline->view->isHidden());
    hide(*outline);
    EXPECT_EQ(tracker->listenerCount(), 0u);
}

}  // namespace
}  // namespace kavri
