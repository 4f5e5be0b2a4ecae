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
#define SKIP_UNDER_SANITIZERS() static_cast<void>(0)
#endif

test::TrackerUnderTest hybrid(std::unique_ptr<HybridTracker>& tracker) {
    tracker = HybridTracker::forMobileDevice();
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

SequenceReport run(const std::string& name, int frameCount = 80) {
    static const test::SyntheticDocumentScene scene;
    const auto frames = test::renderSequence(scene, test::makeSequence(name, frameCount));
    std::unique_ptr<HybridTracker> tracker;
    auto under = hybrid(tracker);
    return test::evaluate(name, frames, under);
}

void print(const SequenceReport& r) {
    std::printf(
        "%-13s tracked %5.1f%%  within5px %5.1f%%  median %5.2f  p95 %6.2f  empty %2d fp %d  longestLoss %2d  "
        "feature %2d flow %2d\n",
        r.name.c_str(), 100 * r.trackedShare(), 100 * r.within5pxShare(), r.percentile(0.5), r.percentile(0.95),
        r.emptyFrames, r.falsePositives, r.longestLoss, r.featureFrames, r.flowFrames);
}

// Generous floors: the figures of each sequence are printed for the record.
struct Floor {
    const char* name;
    double minTracked;
    double maxMedian;
};

class TrackerFloorTest : public ::testing::TestWithParam<Floor> {};

TEST_P(TrackerFloorTest, SequenceMeetsItsFloor) {
    SKIP_UNDER_SANITIZERS();
    const Floor floor = GetParam();
    const auto report = run(floor.name);
    print(report);
    EXPECT_GE(report.trackedShare(), floor.minTracked);
    EXPECT_LE(report.percentile(0.5), floor.maxMedian);
}

INSTANTIATE_TEST_SUITE_P(Sequences, TrackerFloorTest,
                         ::testing::Values(Floor{"fast", 0.8, 10}, Floor{"tilt", 0.8, 5}, Floor{"noise", 0.8, 8},
                                           Floor{"blur", 0.8, 4}, Floor{"lighting", 0.8, 5}, Floor{"occlusion", 0.8, 5},
                                           Floor{"out_of_frame", 0.8, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrackerAccuracyTest, SlowSequenceStaysWithinFivePixels) {
    const auto report = run("slow");
    print(report);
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

// The camera layer's document scene: sharper, with tilt and scale changes in every sequence.
TEST(TrackerAccuracyTest, CameraSceneFloors) {
    SKIP_UNDER_SANITIZERS();
    for (const char* name : {"slow", "empty"}) {
        const auto frames = test::renderCameraSceneSequence(name, 60);
        std::unique_ptr<HybridTracker> tracker;
        auto under = hybrid(tracker);
        const auto report = test::evaluate(name, frames, under);
        print(report);
        EXPECT_GE(report.trackedShare(), 0.9) << name;
        EXPECT_LE(report.percentile(0.5), 10) << name;
        EXPECT_EQ(report.falsePositives, 0) << name;
    }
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
            EXPECT_EQ(cv::norm(a, b, cv::NORM_INF), 0.0) << i;
        }
    }
}

}  // namespace
}  // namespace kavri
