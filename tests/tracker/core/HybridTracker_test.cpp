#include "tracker/core/HybridTracker.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "PeakMemory.hpp"
#include "tests/tracker/TrackerSequences.hpp"

namespace kavri {
namespace {

using test::SyntheticDocumentScene;

const SyntheticDocumentScene& scene() {
    static const SyntheticDocumentScene instance;
    return instance;
}

std::vector<cv::Point2f> toVector(const std::array<cv::Point2f, 4>& corners) {
    return {corners.begin(), corners.end()};
}

// The head-on card rendered `width` pixels wide, and whether `tracker` learns it as a target of
// its own size.
bool learnsCardOfWidth(HybridTracker& tracker, float width, test::SceneFrame& frame, cv::Size& size) {
    test::DocumentPose pose;
    pose.width = width;
    frame = scene().render(pose, {}, 0);
    size = test::targetSizeFor(frame.corners);
    return tracker.setTarget(frame.gray, toVector(frame.corners), size.width, size.height);
}

// A tracker with the head-on card of 800 × 505 pixels as its target.
std::unique_ptr<HybridTracker> trackerOnCard(test::SceneFrame* first = nullptr) {
    auto tracker = HybridTracker::forMobileDevice();
    const auto frame = scene().render(test::DocumentPose{}, {}, 0);
    EXPECT_TRUE(tracker->setTarget(frame.gray, toVector(frame.corners), 800, 505));
    if (first) *first = frame;
    return tracker;
}

TEST(HybridTrackerTest, TargetSizeAndScale) {
    auto tracker = trackerOnCard();
    // scale 0.3: the working target is 240 × 152, reported back as 800 × 507.
    EXPECT_EQ(tracker->getTargetWidth(), 800);
    EXPECT_EQ(tracker->getTargetHeight(), 507);
    EXPECT_GE(tracker->results.keypointCount, 50);

    // A small document (longer side below 240) enlarges the frames and still tracks.
    auto small = HybridTracker::forMobileDevice();
    test::SceneFrame frame;
    cv::Size size;
    ASSERT_TRUE(learnsCardOfWidth(*small, 200, frame, size));
    EXPECT_EQ(small->getTargetWidth(), size.width);
    cv::Mat H;
    ASSERT_TRUE(small->track(frame.gray, H));
    EXPECT_LT(test::cornerError(H, size, frame.corners), 3);
}

TEST(HybridTrackerTest, ReportedTargetRectangleLandsOnTheDocumentCorners) {
    // Users of a result map (0, 0) … (width − 1, height − 1) of the reported target size through
    // the homography. Every corner must land on the document's; in particular the far edges must
    // not stretch the document (units that disagree by 1 / scale put the right and bottom corners
    // over 2 pixels out), measured on the mean of opposite sides so that the noise of single corners cancels.
    test::SceneFrame first;
    auto tracker = trackerOnCard(&first);
    test::DocumentPose moved;
    moved.centerX += 37;
    moved.centerY -= 21;
    moved.rollDeg = 3;
    for (const auto& frame : {first, scene().render(moved, {}, 1)}) {
        cv::Mat H;
        ASSERT_TRUE(tracker->track(frame.gray, H));
        const float right = static_cast<float>(tracker->getTargetWidth() - 1);
        const float bottom = static_cast<float>(tracker->getTargetHeight() - 1);
        std::vector<cv::Point2f> p;
        cv::perspectiveTransform(std::vector<cv::Point2f>{{0, 0}, {right, 0}, {right, bottom}, {0, bottom}}, p, H);
        const auto& c = frame.corners;
        for (size_t i = 0; i < 4; ++i) EXPECT_LT(cv::norm(p[i] - c[i]), 2.5) << i;
        const auto meanSide = [](const auto& q, size_t a, size_t b, size_t d, size_t e) {
            return (cv::norm(q[b] - q[a]) + cv::norm(q[e] - q[d])) / 2;
        };
        EXPECT_NEAR(meanSide(p, 0, 1, 3, 2), meanSide(c, 0, 1, 3, 2), 1.2);  // width
        EXPECT_NEAR(meanSide(p, 0, 3, 1, 2), meanSide(c, 0, 3, 1, 2), 1.2);  // height
    }
}

TEST(HybridTrackerTest, TargetsBeyondReachAreRefusedBeforeAnythingIsAllocated) {
    const auto frame = scene().render(test::DocumentPose{}, {}, 0);
    const auto card = toVector(frame.corners);
    const float big = 1e7f;
    struct Case {
        const char* what;
        std::vector<cv::Point2f> corners;
        int width, height;
    };
    const Case cases[] = {
        {"corner far right of the frame", {card[0], {big, card[1].y}, card[2], card[3]}, 800, 505},
        {"corner far above the frame", {card[0], card[1], card[2], {card[3].x, -big}}, 800, 505},
        {"side of 30000 pixels in a 1080 x 1920 frame", card, 30000, 19000},
        {"side near 2^31", card, 2147483000, 505},
        {"document of 40 pixels: frames enlarged sixfold", card, 40, 25},
    };
    for (const auto& c : cases) {
        test::resetPeakResident();
        const size_t before = test::peakResidentBytes();
        auto tracker = HybridTracker::forMobileDevice();
        EXPECT_FALSE(tracker->setTarget(frame.gray, c.corners, c.width, c.height)) << c.what;
        cv::Mat H;
        EXPECT_FALSE(tracker->track(frame.gray, H)) << c.what;
        EXPECT_LT(test::peakResidentBytes() - before, 64u << 20) << c.what;
    }
    // At the edge of reach: a document at the smallest size the frames may be enlarged for.
    auto tracker = HybridTracker::forMobileDevice();
    test::SceneFrame small;
    cv::Size size;
    EXPECT_TRUE(learnsCardOfWidth(*tracker, 130, small, size));
}

TEST(HybridTrackerTest, PreconditionsRaiseWithTheirTexts) {
    auto tracker = HybridTracker::forMobileDevice();
    const cv::Mat gray(100, 100, CV_8UC1, cv::Scalar(0)), colour(100, 100, CV_8UC3), empty;
    const std::vector<cv::Point2f> corners = {{0, 0}, {50, 0}, {50, 30}, {0, 30}};
    struct Case {
        std::function<void()> call;
        std::string text;
        std::string function;
    };
    cv::Mat H;
    cv::Mat twoByThree = cv::Mat::eye(2, 3, CV_64F), threeByTwo = cv::Mat::eye(3, 2, CV_64F);
    const Case cases[] = {
        {[&] { tracker->setTarget(empty, corners, 50, 30); }, "!frameFullRes.empty()", "setTarget"},
        {[&] { tracker->setTarget(colour, corners, 50, 30); }, "frameFullRes.type() == CV_8UC1", "setTarget"},
        {[&] { tracker->setTarget(gray, corners, 0, 30); }, "_targetWidth!=0", "setTarget"},
        {[&] { tracker->setTarget(gray, corners, 50, 0); }, "_targetHeight!=0", "setTarget"},
        {[&] { tracker->track(empty, H); }, "!frameFullRes.empty()", "track"},
        {[&] { tracker->track(colour, H); }, "frameFullRes.type() == CV_8UC1", "track"},
        {[&] { HybridTracker::scaleHomography(twoByThree, 2); }, "homography.rows == 3", "scaleHomography"},
        {[&] { HybridTracker::scaleHomography(threeByTwo, 2); }, "homography.cols == 3", "scaleHomography"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const cv::Exception& e) {
            EXPECT_EQ(e.code, cv::Error::StsAssert);
            EXPECT_EQ(e.err, c.text);
            EXPECT_EQ(e.func, c.function);
        }
    }
}

TEST(HybridTrackerTest, TargetWithoutEnoughKeypointsIsRefused) {
    auto tracker = HybridTracker::forMobileDevice();
    // A nearly blank card: a few blobs give fewer than 50 keypoints at every threshold.
    cv::Mat frame(1920, 1080, CV_8UC1, cv::Scalar(120));
    cv::rectangle(frame, cv::Rect(140, 700, 800, 505), cv::Scalar(200), cv::FILLED);
    cv::circle(frame, cv::Point(400, 900), 40, cv::Scalar(30), cv::FILLED);
    const std::vector<cv::Point2f> corners = {{140, 700}, {939, 700}, {939, 1204}, {140, 1204}};
    EXPECT_FALSE(tracker->setTarget(frame, corners, 800, 505));
    EXPECT_LT(tracker->results.keypointCount, 50);
    // Never tracks against a target it did not learn.
    cv::Mat H;
    EXPECT_FALSE(tracker->track(frame, H));
    EXPECT_TRUE(H.empty());

    // Corners that are not finite describe no target.
    auto other = HybridTracker::forMobileDevice();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(other->setTarget(frame, {{nan, 0}, {1, 0}, {1, 1}, {0, 1}}, 800, 505));
}

// A parallelogram over the working target (240 × 152) with the given corner angle at its
// first corner; the neighbouring corners have 180° minus that angle.
cv::Mat parallelogram(double degrees) {
    const double a = degrees * CV_PI / 180;
    const std::vector<cv::Point2f> R = {{0, 0}, {239, 0}, {239, 151}, {0, 151}};
    const cv::Point2f side(static_cast<float>(120 * std::cos(a)), static_cast<float>(120 * std::sin(a)));
    const std::vector<cv::Point2f> quad = {
        {100, 100}, {300, 100}, cv::Point2f(300, 100) + side, cv::Point2f(100, 100) + side};
    return cv::getPerspectiveTransform(R, quad);
}

TEST(HybridTrackerTest, SanityCheck) {
    auto tracker = trackerOnCard();
    // Each limit on its own: the angles read 1.0000295 times the true ones.
    tracker->parameters.maxCornerAngle = 180;
    EXPECT_TRUE(tracker->isSane(parallelogram(65.0)));
    EXPECT_FALSE(tracker->isSane(parallelogram(64.99)));
    tracker->parameters.maxCornerAngle = 115;
    tracker->parameters.minCornerAngle = 0;
    EXPECT_TRUE(tracker->isSane(parallelogram(180 - 114.99)));
    EXPECT_FALSE(tracker->isSane(parallelogram(180 - 115.0)));
    tracker->parameters.minCornerAngle = 65;

    EXPECT_TRUE(tracker->isSane(parallelogram(90)));
    // A bow-tie: the corners do not all turn the same way.
    const std::vector<cv::Point2f> R = {{0, 0}, {239, 0}, {239, 151}, {0, 151}};
    EXPECT_FALSE(tracker->isSane(
        cv::getPerspectiveTransform(R, std::vector<cv::Point2f>{{0, 0}, {200, 0}, {0, 150}, {200, 150}})));
    // Degenerate and non-finite estimates never pass: two corners on one point (an angle that
    // cannot be computed), NaN entries, a corner sent to infinity.
    cv::Mat collapsed = (cv::Mat_<double>(3, 3) << 1, 0, 0, 0, 0, 0, 0, 0, 1);
    EXPECT_FALSE(tracker->isSane(collapsed));
    cv::Mat nan = parallelogram(90);
    nan.at<double>(0, 1) = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(tracker->isSane(nan));
    cv::Mat infinite = (cv::Mat_<double>(3, 3) << 1, 0, 0, 0, 1, 0, -1.0 / 239, 0, 1);
    EXPECT_FALSE(tracker->isSane(infinite));
}

TEST(HybridTrackerTest, ScaleHomographyScalesTranslationAndPerspective) {
    cv::Mat H = (cv::Mat_<double>(3, 3) << 1, 2, 3, 4, 5, 6, 0.5, 0.25, 1);
    HybridTracker::scaleHomography(H, 2);
    const cv::Mat expected = (cv::Mat_<double>(3, 3) << 1, 2, 6, 4, 5, 12, 0.25, 0.125, 1);
    EXPECT_EQ(cv::norm(H, expected, cv::NORM_INF), 0.0);
}

// The working frame keeps cv::resize's pixel-centre mapping (a ramp comes out as resize gives
// it, so homographies scale back without an offset) and does not alias: one-pixel stripes
// average out to mid-grey instead of turning into a coarse pattern.
TEST(HybridTrackerTest, WorkingScaleReductionKeepsPixelCentresAndDoesNotAlias) {
    cv::Mat ramp(600, 900, CV_32FC1), stripes(600, 900, CV_8UC1);
    for (int y = 0; y < ramp.rows; ++y)
        for (int x = 0; x < ramp.cols; ++x) {
            ramp.at<float>(y, x) = 0.25f * static_cast<float>(x) + 0.5f * static_cast<float>(y);
            stripes.at<uchar>(y, x) = x % 2 ? 255 : 0;
        }
    for (const float scale : {0.3f, 0.2f, 0.75f, 1.5f}) {
        cv::Mat reduced, expected;
        HybridTracker::reduceToWorkingScale(ramp, scale, reduced);
        cv::resize(ramp, expected, cv::Size(0, 0), scale, scale, cv::INTER_LINEAR);
        ASSERT_EQ(reduced.size(), expected.size()) << scale;
        // Away from the border, where each method clamps in its own way.
        const cv::Rect inner(4, 4, expected.cols - 8, expected.rows - 8);
        EXPECT_LE(cv::norm(reduced(inner), expected(inner), cv::NORM_INF), 1e-3) << scale;
        // A bilinear step of less than a twofold reduction cannot average one-pixel stripes.
        if (scale > 0.5f) continue;
        HybridTracker::reduceToWorkingScale(stripes, scale, reduced);
        double low, high;
        cv::minMaxLoc(reduced(inner), &low, &high);
        EXPECT_GE(low, 90) << scale;
        EXPECT_LE(high, 165) << scale;
    }
}

TEST(HybridTrackerTest, RoadsAlternateTenFlowFramesThenFeatures) {
    test::SceneFrame first;
    auto tracker = trackerOnCard(&first);
    std::vector<int> modes;
    for (int i = 0; i < 24; ++i) {
        cv::Mat H;
        ASSERT_TRUE(tracker->track(first.gray, H)) << i;
        modes.push_back(tracker->getLastMode());
        EXPECT_LT(test::cornerError(H, {800, 505}, first.corners), 2.0) << i;
    }
    const std::vector<int> expected = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1};
    EXPECT_EQ(modes, expected);
}

TEST(HybridTrackerTest, FailedFlowFrameFallsBackToFeaturesOnTheSameFrame) {
    test::SceneFrame first;
    auto tracker = trackerOnCard(&first);
    cv::Mat H;
    ASSERT_TRUE(tracker->track(first.gray, H));
    ASSERT_TRUE(tracker->track(first.gray, H));
    ASSERT_EQ(tracker->getLastMode(), 1);

    // The card jumps far beyond the flow search: features find it on the same frame.
    test::DocumentPose moved;
    moved.centerX = 560;
    moved.centerY = 1500;
    moved.rollDeg = 20;
    const auto jumped = scene().render(moved, {}, 1);
    ASSERT_TRUE(tracker->track(jumped.gray, H));
    EXPECT_EQ(tracker->getLastMode(), 0);
    EXPECT_LT(test::cornerError(H, {800, 505}, jumped.corners), 4.0);

    // Without the card: no homography, and the next frame with it is found again by features.
    test::FrameEffects none;
    none.documentVisible = false;
    EXPECT_FALSE(tracker->track(scene().render(moved, none, 2).gray, H));
    ASSERT_TRUE(tracker->track(jumped.gray, H));
    EXPECT_EQ(tracker->getLastMode(), 0);
}

TEST(HybridTrackerTest, LostTrackerSearchesAChangedViewWithinTheBoundedRate) {
    test::SceneFrame card;
    auto tracker = trackerOnCard(&card);
    cv::Mat H;
    ASSERT_TRUE(tracker->track(card.gray, H));

    test::FrameEffects none;
    none.documentVisible = false;
    const auto empty = scene().render(test::DocumentPose{}, none, 1);
    test::FrameEffects shadow = none;
    shadow.gain = 0.5;
    const auto darker = scene().render(test::DocumentPose{}, shadow, 1);
    test::FrameEffects lesserShadow = none;
    lesserShadow.gain = 0.75;
    const auto lessDark = scene().render(test::DocumentPose{}, lesserShadow, 1);
    // Frames 1 … 3 of the loss are searched; the fourth, a view unchanged since, is not.
    for (int lost = 0; lost < HybridTracker::lostSearchInterval + 1; ++lost)
        EXPECT_FALSE(tracker->track(empty.gray, H));
    // A shadow changes the view: searched at once, on the search held in reserve. The shadow
    // lifting a little changes it again and spends the reserve. The card that comes back on the
    // next frame is not searched (unsuccessful, without a homography); the frame after finds it.
    EXPECT_FALSE(tracker->track(darker.gray, H));
    EXPECT_FALSE(tracker->track(lessDark.gray, H));
    EXPECT_FALSE(tracker->track(card.gray, H));
    EXPECT_TRUE(H.empty());
    ASSERT_TRUE(tracker->track(card.gray, H));
    EXPECT_LT(test::cornerError(H, {800, 505}, card.corners), 4.0);
    EXPECT_EQ(tracker->getLastMode(), 0);

    // Found again by the reduced search, the card is taken once more by features around it before
    // flow follows it.
    ASSERT_TRUE(tracker->track(card.gray, H));
    EXPECT_EQ(tracker->getLastMode(), 0);
    ASSERT_TRUE(tracker->track(card.gray, H));
    EXPECT_EQ(tracker->getLastMode(), 1);

    // After a long loss in a still view, where only every sixth frame is searched, the card is
    // found on the first frame it is back.
    for (int lost = 0; lost < 3 * HybridTracker::stillViewSearchInterval + 1; ++lost)
        EXPECT_FALSE(tracker->track(empty.gray, H));
    EXPECT_TRUE(tracker->track(card.gray, H));

    // A short loss (fewer frames than the interval) is searched on every frame.
    ASSERT_TRUE(tracker->track(card.gray, H));
    EXPECT_FALSE(tracker->track(empty.gray, H));
    EXPECT_TRUE(tracker->track(card.gray, H));
}

TEST(HybridTrackerTest, FramesOfAnotherResolutionAreReportedInTheirOwnPixels) {
    test::SceneFrame first;
    auto tracker = trackerOnCard(&first);
    cv::Mat smaller, H;
    cv::resize(first.gray, smaller, cv::Size(), 0.85, 0.85, cv::INTER_AREA);
    ASSERT_TRUE(tracker->track(smaller, H));
    std::array<cv::Point2f, 4> smallerCorners;
    for (size_t i = 0; i < 4; ++i) smallerCorners[i] = first.corners[i] * 0.85f;
    // The target units stay those of the target; the corners land in the smaller frame.
    std::vector<cv::Point2f> projected;
    cv::perspectiveTransform(test::targetUnitCorners({800, 505}), projected, H);
    for (size_t i = 0; i < 4; ++i) EXPECT_LT(cv::norm(projected[i] - smallerCorners[i]), 5.0) << i;
    // The next frame at full size: the flow road cannot follow a size change and the features
    // take over on the same frame.
    ASSERT_TRUE(tracker->track(first.gray, H));
    EXPECT_EQ(tracker->getLastMode(), 0);
}

}  // namespace
}  // namespace kavri
