#include "tracker/core/RecyclingMatAllocator.hpp"

#include <gtest/gtest.h>

#include "tests/tracker/TrackerSequences.hpp"
#include "tracker/core/HybridTracker.hpp"

namespace kavri {
namespace {

// A float matrix of `bytes` bytes (rounded down to whole rows of 256 values) made by `allocator`.
cv::Mat floatMatrix(RecyclingMatAllocator& allocator, size_t bytes) {
    cv::Mat m;
    m.allocator = &allocator;
    m.create(static_cast<int>(bytes / (256 * sizeof(float))), 256, CV_32F);
    return m;
}

TEST(RecyclingMatAllocatorTest, AFreedBlockServesTheNextMatrixThatFitsIt) {
    constexpr size_t kept = 256 * 1024;
    struct Case {
        const char* what;
        size_t firstBytes, nextBytes;
        bool reused;
    };
    const Case cases[] = {
        {"the same size", kept, kept, true},
        {"a little larger, within the new block's room", kept, kept + kept / 8, true},
        {"a little smaller", kept, kept - kept / 4, true},
        {"much smaller, yet large enough to keep", kept, kept / 3, true},
        {"much larger", kept, 2 * kept, false},
        {"blocks too small to keep", 16 * 1024, 16 * 1024, false},
    };
    for (const auto& c : cases) {
        RecyclingMatAllocator allocator;
        const uchar* firstData;
        {
            cv::Mat first = floatMatrix(allocator, c.firstBytes);
            first.setTo(1.0f);
            firstData = first.data;
        }
        EXPECT_EQ(allocator.keptBytes() > 0, c.firstBytes >= RecyclingMatAllocator::minKeptBlock) << c.what;
        cv::Mat next = floatMatrix(allocator, c.nextBytes);
        next.setTo(2.0f);  // the whole matrix is writable
        EXPECT_EQ(next.data == firstData && allocator.reusedBlocks() == 1, c.reused) << c.what;
        EXPECT_EQ(next.u->currAllocator, &allocator) << c.what;
    }
}

TEST(RecyclingMatAllocatorTest, KeepsNoMoreThanItsLimitAndReleasesOnRequest) {
    RecyclingMatAllocator allocator;
    {
        std::vector<cv::Mat> matrices;
        for (int i = 0; i < 8; ++i) matrices.push_back(floatMatrix(allocator, RecyclingMatAllocator::maxKeptBytes / 4));
    }
    EXPECT_GT(allocator.keptBytes(), 0u);
    EXPECT_LE(allocator.keptBytes(), RecyclingMatAllocator::maxKeptBytes);
    allocator.releaseKept();
    EXPECT_EQ(allocator.keptBytes(), 0u);
}

TEST(RecyclingMatAllocatorTest, ScopeMakesTheDefaultAndGivesTheOneBeforeBack) {
    RecyclingMatAllocator allocator;
    cv::MatAllocator* const before = cv::Mat::getDefaultAllocator();
    cv::Mat inside;
    {
        const DefaultMatAllocatorScope scope(&allocator);
        inside.create(512, 512, CV_32F);
    }
    EXPECT_EQ(inside.u->currAllocator, &allocator);
    EXPECT_EQ(cv::Mat::getDefaultAllocator(), before);
}

// Feature frames of the document scene, the document drawing nearer so that every crop is larger
// than the one before: a tracker with a thread count of its own detects on the memory that its
// whole-frame detection in setTarget left, without a block made afresh, gives back OpenCV's
// default allocator after every detection, and hands the kept memory back when it is destroyed;
// the framework's tracker (no thread count) leaves OpenCV's allocator alone.
TEST(RecyclingMatAllocatorTest, TrackersWithAThreadCountDetectOnRecycledMemory) {
    const test::SyntheticDocumentScene scene;
    const auto poseAt = [](int i) {
        test::DocumentPose pose;
        pose.centerX += 2.0f * static_cast<float>(i);
        pose.width = 500 * (1 + 0.02f * static_cast<float>(i));
        return pose;
    };
    const auto first = scene.render(poseAt(0), {}, 0);
    auto& shared = RecyclingMatAllocator::shared();
    cv::MatAllocator* const defaultAllocator = cv::Mat::getDefaultAllocator();
    for (const int featureThreads : {0, 1}) {
        const size_t reusedBefore = shared.reusedBlocks();
        {
            auto tracker = HybridTracker::forMobileDevice();
            tracker->featureThreads = featureThreads;
            ASSERT_TRUE(tracker->setTarget(first.gray, {first.corners.begin(), first.corners.end()}, 800, 505));
            const size_t madeBySetTarget = shared.madeBlocks();
            int featureFrames = 0;
            for (int i = 1; featureFrames < 4 && i < 40; ++i) {
                cv::Mat homography;
                EXPECT_TRUE(tracker->track(scene.render(poseAt(i), {}, i).gray, homography)) << i;
                if (tracker->getLastMode() == 0) ++featureFrames;
                EXPECT_EQ(cv::Mat::getDefaultAllocator(), defaultAllocator) << i;
            }
            EXPECT_EQ(featureFrames, 4);
            if (featureThreads > 0) {
                EXPECT_GT(shared.reusedBlocks(), reusedBefore);
                EXPECT_EQ(shared.madeBlocks(), madeBySetTarget);
            } else {
                EXPECT_EQ(shared.reusedBlocks(), reusedBefore);
            }
        }
        EXPECT_EQ(shared.keptBytes(), 0u) << featureThreads;
    }
}

}  // namespace
}  // namespace kavri
