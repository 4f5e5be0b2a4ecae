/*
 * Runs the hybrid tracker over rendered camera-scene sequences and checks the figures in each
 * sequence's report against fixed bounds. `run` renders the frames, builds the tracker through
 * `hybrid`, which wraps it in two callbacks, and hands both to `test::evaluate`. The parameterised
 * suite holds one `Floor` per sequence. The separate tests cover the slow sequence, a
 * document-free sequence, and run-to-run repeatability.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TrackerSequences.hpp"
#include "libraries/kavri_tracker/cpp/HybridTracker.hpp"

namespace kavri {
namespace {

using test::SequenceReport;

// Under the sanitizers a sequence takes minutes; there the slow sequence alone runs the whole
// path, and the other figures come from the optimised build.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_SANITIZERS() GTEST_SKIP() << "accuracy sequences run in the optimised build"
#else
// The empty cast keeps `SKIP_UNDER_SANITIZERS();` a valid statement when no sanitizer is on.
#define SKIP_UNDER_SANITIZERS() static_cast<void>(0)
#endif

// The callbacks capture `tracker` by reference, so the caller's `unique_ptr` must outlive every
// use of the returned callbacks. In `run` it is a local that lives until `evaluate` returns.
test::TrackerUnderTest hybrid(std::unique_ptr<HybridTracker>& tracker) {
    tracker = HybridTracker::forMobileDevice();
    test::TrackerUnderTest under;
    under.setTarget = [&tracker](const cv::Mat& gray, const std::array<cv::Point2f, 4>& corners, cv::Size target) {
        // The four-point corner array becomes a vector, and the target size is split into width
        // and height, to fit `setTarget`.
        return tracker->setTarget(gray, std::vector<cv::Point2f>(corners.begin(), corners.end()), target.width,
                                  target.height);
    };
    under.track = [&tracker](const cv::Mat& gray, cv::Mat& H, int& mode) {
        const bool ok = tracker->track(gray, H);
        // The mode is read right after `track`, so it belongs to the frame just tracked.
        mode = tracker->getLastMode();
        return ok;
    };
    return under;
}

// Every sequence runs on the camera layer's document scene: the frames the tracking service gets
// from the synthetic camera, with the document's true corners.
SequenceReport run(const std::string& name, int frameCount = 80) {
    // The frames are rendered before the tracker exists, so rendering time and tracking are kept
    // apart. The default of 80 frames is cut to 30 only by the repeatability test.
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
    // This is both the sequence rendered and, through the naming lambda below, the suffix of the
    // test's name.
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

// Each sequence must track at least 90% of frames. The median bound ranges from 5 to 12 frame
// pixels, with the widest for `out_of_frame`.
INSTANTIATE_TEST_SUITE_P(CameraScene, TrackerFloorTest,
                         ::testing::Values(Floor{"fast", 0.9, 6}, Floor{"tilt", 0.9, 6}, Floor{"noise", 0.9, 5},
                                           Floor{"blur", 0.9, 7}, Floor{"lighting", 0.9, 5}, Floor{"occlusion", 0.9, 5},
                                           Floor{"out_of_frame", 0.9, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

// This test is not skipped under the sanitizers, so it alone runs the full path there. It also
// expects more frames counted under flow than under features.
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
    // There must be at least one frame counted as empty, and the longest loss must stay at three
    // frames or fewer.
    EXPECT_GT(report.emptyFrames, 0);
    EXPECT_LE(report.longestLoss, 3);
    EXPECT_GE(report.trackedShare(), 0.9);
}

TEST(TrackerAccuracyTest, TwoRunsGiveIdenticalResults) {
    SKIP_UNDER_SANITIZERS();
    const auto first = run("noise", 30);
    const auto second = run("noise", 30);
    ASSERT_EQ(first.homographies.size(), second.homographies.size());
    for (size_t i = 0; i < first.homographies.size(); ++i) {
        const auto& a = first.homographies[i];
        const auto& b = second.homographies[i];
        ASSERT_EQ(a.empty(), b.empty()) << i;
        if (!a.empty()) {
            // An infinity-norm distance of 0.0 demands exact equality of every element, not
            // closeness.
            EXPECT_EQ(cv::norm(a, b, cv::NORM_INF), 0.0) << i;
        }
    }
}

}  // namespace
}  // namespace kavri
