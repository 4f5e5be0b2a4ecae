#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <opencv2/core/parallel/parallel_backend.hpp>
#include <vector>

#include "tests/tracker/TrackerSequences.hpp"
#include "tracker/core/HybridTracker.hpp"

namespace kavri {
namespace {

// OpenCV's parallel backend, replaced for this program only: it runs every parallel loop in the
// calling thread and counts the calls that change the process-wide thread count.
class CountingBackend : public cv::parallel::ParallelForAPI {
public:
    void parallel_for(int tasks, FN_parallel_for_body_cb_t body, void* data) override { body(0, tasks, data); }
    int getThreadNum() const override { return 0; }
    int getNumThreads() const override { return threads; }
    int setNumThreads(int count) override {
        ++changes;
        const int previous = threads;
        threads = count;
        return previous;
    }
    const char* getName() const override { return "counting"; }

    std::atomic<int> threads{4};
    std::atomic<int> changes{0};
};

// Feature frames of the document scene: a fresh tracker learns the card and searches the next
// frame for it (a tracker's first frame is always a feature frame).
int threadCountChangesWhileTracking(int featureThreads, CountingBackend& backend) {
    const test::SyntheticDocumentScene scene;
    const auto first = scene.render(test::DocumentPose{}, {}, 0);
    const int before = backend.changes;
    for (int i = 1; i <= 3; ++i) {
        auto tracker = HybridTracker::forMobileDevice();
        tracker->featureThreads = featureThreads;
        EXPECT_TRUE(tracker->setTarget(first.gray, {first.corners.begin(), first.corners.end()}, 800, 505));
        test::DocumentPose pose;
        pose.centerX += 6.0f * i;
        cv::Mat homography;
        EXPECT_TRUE(tracker->track(scene.render(pose, {}, i).gray, homography));
    }
    return backend.changes - before;
}

// OpenCV's thread count is process-wide: changing it while other threads run OpenCV work tears the
// thread pool down under them (the example host crashed so). The framework's tracker never changes
// it; a count set for a process where the tracker runs alone is applied around detections.
TEST(TrackerThreadsTest, TheProcessWideThreadCountChangesOnlyWhenATrackerIsToldACount) {
    auto backend = std::make_shared<CountingBackend>();
    cv::parallel::setParallelForBackend(backend, false);
    EXPECT_EQ(threadCountChangesWhileTracking(HybridTracker::forMobileDevice()->featureThreads, *backend), 0);
    EXPECT_GT(threadCountChangesWhileTracking(2, *backend), 0);
    EXPECT_EQ(backend->threads, 4);  // given back when each tracker is destroyed
}

}  // namespace
}  // namespace kavri
