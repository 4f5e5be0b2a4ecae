/*
 * Tests KavriTracker on one synthetic card frame. The cases cover starting a tracker from gray
 * bytes and card corners, tracking that frame, reading the homography and its inverse, and
 * stopping. They also cover reading landscape bytes, refusing bad starts, and the 3 × 3 matrix
 * wrapper. Tracking before a start or after a refused start or a delete returns null. A successful
 * start is first tracked by the AKAZE mode and then by the LK mode.
 */
#include "tracker/KavriTracker.hpp"

#include <gtest/gtest.h>

#include "ManualClockFixture.hpp"
#include "SyntheticDocumentScene.hpp"

namespace kavri {
namespace {

using test::SyntheticDocumentScene;

struct Frame {
    test::SceneFrame scene;
    // Views the rendered single-channel Mat's own memory, one byte per pixel, so it is valid only
    // while the static frame lives.
    std::span<const uint8_t> bytes() const { return {scene.gray.data, scene.gray.total()}; }
    // Flattens the corners as x, y pairs in top-left, top-right, bottom-right, bottom-left order.
    std::vector<double> corners() const {
        std::vector<double> numbers;
        for (const auto& c : scene.corners) numbers.insert(numbers.end(), {c.x, c.y});
        return numbers;
    }
};

const Frame& cardFrame() {
    // Rendered once and shared by every test, with the default pose, no effects and frame index 0.
    static const Frame frame{SyntheticDocumentScene().render(test::DocumentPose{}, {}, 0)};
    return frame;
}

constexpr int W = SyntheticDocumentScene::frameWidth, H = SyntheticDocumentScene::frameHeight;

TEST(KavriTrackerTest, CornersFromArray) {
    const std::vector<cv::Point2f> expected = {{10, 20}, {110, 20}, {110, 80}, {10, 80}};
    EXPECT_EQ(KavriTracker::cornersFromArray({10, 20, 110, 20, 110, 80, 10, 80}), expected);
    // Numbers past the eighth are ignored.
    EXPECT_EQ(KavriTracker::cornersFromArray({10, 20, 110, 20, 110, 80, 10, 80, 99, 98}), expected);
    // Fewer than eight numbers give four zero points.
    EXPECT_EQ(KavriTracker::cornersFromArray({10, 20, 110, 20, 110, 80, 10}), std::vector<cv::Point2f>(4));
}

TEST(KavriTrackerTest, TracksAndReportsTheRoadAndTheInverse) {
    KavriTracker tracker;
    EXPECT_EQ(tracker.track(cardFrame().bytes(), W, H), nullptr);  // before any start

    const auto& frame = cardFrame();
    ASSERT_TRUE(tracker.newTracker(frame.bytes(), W, H, frame.corners(), 800, 505));
    EXPECT_GE(tracker.getProfilingInfo().keypointCount, 50);
    EXPECT_EQ(tracker.getTargetWidth(), 800);
    EXPECT_EQ(tracker.getTargetHeight(), 507);

    auto first = tracker.track(frame.bytes(), W, H);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isSuccessful());
    EXPECT_EQ(first->lastMode(), "AKAZE");
    EXPECT_EQ(first->targetWidth(), 800);
    EXPECT_EQ(first->targetHeight(), 507);
    // The translation entry is the top-left corner in full-resolution frame pixels.
    EXPECT_NEAR(first->homography().getAtRow(0, 2), frame.scene.corners[0].x, 3);
    EXPECT_NEAR(first->homography().getAtRow(1, 2), frame.scene.corners[0].y, 3);
    // Homography times inverse is the identity up to scale.
    cv::Matx33f h(first->homography().values().data()), hinv(first->inverseHomography().values().data());
    cv::Matx33f product = h * hinv;
    // Dividing by the bottom-right entry cancels the arbitrary scale of the product.
    product *= 1.0f / product(2, 2);
    EXPECT_LT(cv::norm(product, cv::Matx33f::eye(), cv::NORM_INF), 1e-3);

    auto second = tracker.track(frame.bytes(), W, H);
    ASSERT_NE(second, nullptr);
    // The second track of the started tracker uses LK instead of AKAZE.
    EXPECT_EQ(second->lastMode(), "LK");

    tracker.deleteTracker();
    EXPECT_EQ(tracker.track(frame.bytes(), W, H), nullptr);
    EXPECT_EQ(tracker.getTargetWidth(), 0);
}

TEST(KavriTrackerTest, ReadsBytesAsHeightRowsOfWidth) {
    // A landscape 1920 × 1080 frame: 1080 rows of 1920 bytes.
    cv::Mat landscape;
    cv::rotate(cardFrame().scene.gray, landscape, cv::ROTATE_90_CLOCKWISE);
    ASSERT_EQ(landscape.rows, 1080);
    std::vector<double> corners;
    // A clockwise turn of an image with 1920 rows sends (x, y) to (1919 − y, x). The default
    // card's top-left corner (140, 707.5) becomes (1211.5, 140).
    for (const auto& c : cardFrame().scene.corners) corners.insert(corners.end(), {1919.0 - c.y, c.x});
    // Rotated clockwise the card's top-left corner is the former bottom-left one.
    std::rotate(corners.begin(), corners.begin() + 6, corners.end());
    KavriTracker tracker;
    // The target size is swapped to 505 × 800 because the card now stands upright.
    ASSERT_TRUE(tracker.newTracker({landscape.data, landscape.total()}, 1920, 1080, corners, 505, 800));
    EXPECT_NE(tracker.track({landscape.data, landscape.total()}, 1920, 1080), nullptr);
}

TEST(KavriTrackerTest, RefusedStarts) {
    const auto& frame = cardFrame();
    KavriTracker tracker;
    ASSERT_TRUE(tracker.newTracker(frame.bytes(), W, H, frame.corners(), 800, 505));
    {
        test::LogCapture log;
        // A zero target width is refused and logged with the corners given.
        EXPECT_FALSE(tracker.newTracker(frame.bytes(), W, H, {1, 2, 3, 4, 5, 6, 7, 8}, 0, 505));
        EXPECT_TRUE(log.contains(
            "KavriTracker | KavriTracker: Error: invalid target width or height. Corners: (1, 2, 3, 4, 5, 6, 7, 8) "));
    }
    // A refused start also clears the tracker that was running.
    EXPECT_EQ(tracker.getProfilingInfo().keypointCount, 0);
    // The previous tracker is gone.
    EXPECT_EQ(tracker.track(frame.bytes(), W, H), nullptr);

    // Bytes that do not cover the frame, corners that are not finite, a frame that is not gray.
    EXPECT_FALSE(tracker.newTracker(frame.bytes().first(1000), W, H, frame.corners(), 800, 505));
    EXPECT_FALSE(tracker.newTracker({}, W, H, frame.corners(), 800, 505));
    auto nanCorners = frame.corners();
    // Index 3 is the top-right corner's y.
    nanCorners[3] = std::nan("");
    EXPECT_FALSE(tracker.newTracker(frame.bytes(), W, H, nanCorners, 800, 505));
    cv::Mat colour;
    cv::cvtColor(frame.scene.gray, colour, cv::COLOR_GRAY2BGR);
    EXPECT_FALSE(tracker.newTrackerWithImage(colour, W, H, frame.corners(), 800, 505));

    // With an image given, a 0 × 0 size is accepted.
    ASSERT_TRUE(tracker.newTrackerWithImage(frame.scene.gray, 0, 0, frame.corners(), 800, 505));
    EXPECT_NE(tracker.trackWithImage(frame.scene.gray, 0, 0), nullptr);
    // Ten bytes do not cover the frame, so tracking returns null.
    EXPECT_EQ(tracker.track(frame.bytes().first(10), W, H), nullptr);
}

TEST(KavriTrackerMatrix3fTest, AccessAndDump) {
    // The dump is expected to print 1.9 and −2.7 as 1 and −2, that is, cut toward zero.
    KavriTrackerMatrix3f m({1.9f, -2.7f, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(m.getAtRow(1, 2), 6);
    m.setAtRow(1, 2, 60);
    EXPECT_EQ(m.getAtRow(1, 2), 60);
    // A row outside 0 to 2 reads as 0.
    EXPECT_EQ(m.getAtRow(3, 0), 0);
    // An out-of-range write is expected to change nothing, as the dump below shows.
    m.setAtRow(-1, 0, 5);
    test::LogCapture log;
    m.dump();
    EXPECT_TRUE(log.contains("KavriTracker | 1 -2 3 4 5 60 7 8 9"));
}

}  // namespace
}  // namespace kavri
