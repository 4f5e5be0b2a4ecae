#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/tracker/TexturedDocumentScene.hpp"
#include "tests/tracker/TrackerSequences.hpp"
#include "tracker/core/HybridTracker.hpp"

namespace kavri {
namespace {

using test::SequenceReport;

// Under the sanitizers a sequence takes minutes; there the slow sequence alone runs the whole
// path, and the other figures come from the optimised build.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_SANITIZERS() GTEST_SKIP() << "accuracy sequences run in the optimised build"
#else
#define SKIP_UNDER_SANITIZERS() static_cast<void>(0)
#endif

test::TrackerUnderTest hybrid(std::unique_ptr<HybridTracker>& tracker, int featureThreads = 1) {
    tracker = HybridTracker::forMobileDevice();
    tracker->featureThreads = featureThreads;
    test::TrackerUnderTest under;
    under.setTarget = [&tracker](const cv::Mat& gray, const std::array<cv::Point2f, 4>& corners, cv::Size target) {
        return tracker->setTarget(gray, std::vector<cv::Point2f>(corners.begin(), corners.end()), target.width,
                                  target.height);
    };
    under.track = [&tracker](const cv::Mat& gray, cv::Mat& H, int& mode) {
        const bool ok = tracker->track(gray, H);
        mode = tracker->getLastMode();
        return ok;
    };
    return under;
}

// Every sequence runs on the camera layer's document scene: the frames the tracking service gets
// from the synthetic camera, with the document's true corners.
SequenceReport run(const std::string& name, int frameCount = 80) {
    const auto frames = test::renderCameraSceneSequence(name, frameCount);
    std::unique_ptr<HybridTracker> tracker;
    auto under = hybrid(tracker);
    return test::evaluate(name, frames, under);
}

void print(const SequenceReport& r) {
    std::printf(
        "%-13s tracked %5.1f%%  within5px %5.1f%%  median %5.2f  p95 %6.2f  empty %2d fp %d  recover %2d  "
        "feature %4.1f%% flow %4.1f%%\n",
        r.name.c_str(), 100 * r.trackedShare(), 100 * r.within5pxShare(), r.percentile(0.5), r.percentile(0.95),
        r.emptyFrames, r.falsePositives, r.longestLoss, 100 * r.featureShare(), 100 * r.flowShare());
}

// Floors with a margin below what the tracker reaches; the figures are printed for the record.
struct Floor {
    const char* name;
    double minTracked;
    double maxMedian;  // frame pixels
};

class TrackerFloorTest : public ::testing::TestWithParam<Floor> {};

TEST_P(TrackerFloorTest, SequenceMeetsItsFloor) {
    SKIP_UNDER_SANITIZERS();
    const Floor floor = GetParam();
    const auto report = run(floor.name);
    print(report);
    EXPECT_GE(report.trackedShare(), floor.minTracked);
    EXPECT_LE(report.percentile(0.5), floor.maxMedian);
    EXPECT_EQ(report.falsePositives, 0);
}

INSTANTIATE_TEST_SUITE_P(CameraScene, TrackerFloorTest,
                         ::testing::Values(Floor{"fast", 0.9, 6}, Floor{"tilt", 0.9, 6}, Floor{"noise", 0.9, 5},
                                           Floor{"blur", 0.9, 7}, Floor{"lighting", 0.9, 5}, Floor{"occlusion", 0.9, 5},
                                           Floor{"out_of_frame", 0.9, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrackerAccuracyTest, SlowSequenceStaysWithinFivePixels) {
    const auto report = run("slow");
    print(report);
    EXPECT_GE(report.trackedShare(), 0.95);
    EXPECT_GE(report.within5pxShare(), 0.9);
    EXPECT_GT(report.flowFrames, report.featureFrames);
}

TEST(TrackerAccuracyTest, NoFalsePositiveWithoutTheDocumentAndRecovery) {
    SKIP_UNDER_SANITIZERS();
    const auto report = run("empty");
    print(report);
    EXPECT_EQ(report.falsePositives, 0);
    EXPECT_GT(report.emptyFrames, 0);
    EXPECT_LE(report.longestLoss, 3);
    EXPECT_GE(report.trackedShare(), 0.9);
}

void expectIdentical(const SequenceReport& first, const SequenceReport& second) {
    ASSERT_EQ(first.homographies.size(), second.homographies.size());
    for (size_t i = 0; i < first.homographies.size(); ++i) {
        const auto& a = first.homographies[i];
        const auto& b = second.homographies[i];
        ASSERT_EQ(a.empty(), b.empty()) << i;
        if (!a.empty()) {
            EXPECT_EQ(cv::norm(a, b, cv::NORM_INF), 0.0) << i;
        }
    }
}

TEST(TrackerAccuracyTest, TwoRunsGiveIdenticalResults) {
    SKIP_UNDER_SANITIZERS();
    expectIdentical(run("noise", 30), run("noise", 30));
}

SequenceReport runTextured(const std::string& name, int frameCount = 80, int featureThreads = 1) {
    const auto frames = test::renderTexturedSequence(name, frameCount);
    std::unique_ptr<HybridTracker> tracker;
    auto under = hybrid(tracker, featureThreads);
    return test::evaluate(name, frames, under);
}

// The textured scene: an identity card on a desk of real photographs. Floors a little under what
// the tracker reaches; the zoom sequence has floors of its own (below).
struct TexturedFloor {
    const char* name;
    double minTracked;
    double maxMedian;  // frame pixels
    double maxP95;
};

class TexturedFloorTest : public ::testing::TestWithParam<TexturedFloor> {};

void expectFloor(const SequenceReport& report, const TexturedFloor& floor) {
    print(report);
    EXPECT_GE(report.trackedShare(), floor.minTracked);
    EXPECT_LE(report.percentile(0.5), floor.maxMedian);
    EXPECT_LE(report.percentile(0.95), floor.maxP95);
    EXPECT_EQ(report.falsePositives, 0);
    EXPECT_LT(report.longestLoss, HybridTracker::lostSearchInterval);
}

TEST_P(TexturedFloorTest, SequenceMeetsItsFloor) {
    SKIP_UNDER_SANITIZERS();
    const TexturedFloor floor = GetParam();
    expectFloor(runTextured(floor.name), floor);
}

INSTANTIATE_TEST_SUITE_P(TexturedScene, TexturedFloorTest,
                         ::testing::Values(TexturedFloor{"slow", 1, 1, 1.5}, TexturedFloor{"fast", 1, 1.4, 2.4},
                                           TexturedFloor{"tilt", 1, 1.1, 1.8}, TexturedFloor{"noise", 1, 1, 1.5},
                                           TexturedFloor{"blur", 1, 1.4, 2}, TexturedFloor{"lighting", 1, 2.4, 4.5},
                                           TexturedFloor{"occlusion", 1, 3, 7.5},
                                           TexturedFloor{"out_of_frame", 1, 1, 1.8}, TexturedFloor{"empty", 1, 1, 1.5},
                                           TexturedFloor{"comeback", 1, 1, 1.6}),
                         [](const auto& info) { return std::string(info.param.name); });

// The framework's own tracker: no thread count of its own, so OpenCV's count and allocator stay
// the caller's, and the floors are those of the textured scene.
TEST_P(TexturedFloorTest, FrameworkConfigurationMeetsTheFloor) {
    SKIP_UNDER_SANITIZERS();
    const TexturedFloor floor = GetParam();
    expectFloor(runTextured(floor.name, 80, 0), floor);
}

// Between 0.6 and 1.3 times the learned size. A search of the whole frame finds the card from
// about 0.85 times the learned size up; once found, the feature frames around its pose match the
// reduced target as well and follow it down to 0.6, so no frame of the sequence is lost.
TEST(TrackerAccuracyTest, ZoomIsFollowedDownToTheReducedTargetsRange) {
    SKIP_UNDER_SANITIZERS();
    const auto sequence = test::makeTexturedSequence("zoom");
    const auto report = runTextured("zoom");
    print(report);
    EXPECT_GE(report.trackedShare(), 0.97);
    EXPECT_LE(report.percentile(0.5), 1.4);
    EXPECT_LE(report.percentile(0.95), 2.5);
    EXPECT_EQ(report.falsePositives, 0);
    EXPECT_LT(report.longestLoss, HybridTracker::lostSearchInterval);
    for (size_t i = 1; i < sequence.steps.size(); ++i) {
        const float factor = sequence.steps[i].pose.width / sequence.steps[0].pose.width;
        if (factor >= 0.62f) {
            EXPECT_FALSE(report.homographies[i - 1].empty()) << "frame " << i << " at " << factor;
        }
    }
}

// Feature frames may run AKAZE on two threads: the homographies stay those of one thread, run
// after run, and the caller's OpenCV thread count is left as it was.
TEST(TrackerAccuracyTest, TexturedRunsAreIdenticalOnOneAndTwoThreads) {
    SKIP_UNDER_SANITIZERS();
    const int threads = cv::getNumThreads();
    const auto one = runTextured("fast", 30, 1);
    expectIdentical(one, runTextured("fast", 30, 1));
    const auto two = runTextured("fast", 30, 2);
    expectIdentical(two, runTextured("fast", 30, 2));
    expectIdentical(one, two);
    EXPECT_EQ(cv::getNumThreads(), threads);
}

}  // namespace
}  // namespace kavri
