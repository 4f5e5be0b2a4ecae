#include "platform/media/PageMat.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "platform/foundation/PageAllocator.hpp"

namespace kavri::platform {
namespace {

// Whether any page of the range is still mapped in the process.
bool mapped(const uchar* bytes, size_t size) {
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> residency((size + page - 1) / page);
    return mincore(const_cast<uchar*>(bytes), size, residency.data()) == 0 || errno != ENOMEM;
}

// The synthetic camera renders each frame into a page matrix through OpenCV calls that write at
// the matrix's own size and type: they must keep its memory, and its pages must go back to the
// system with the last matrix that shares them.
TEST(PageMatTest, OpenCVWritesKeepItsPagesAndTheLastOwnerGivesThemBack) {
    const cv::Size size(1920, 1080);
    cv::Mat source(size, CV_8UC3, cv::Scalar(10, 20, 30));
    cv::Mat frame = pageMat(size.height, size.width, CV_8UC3);
    ASSERT_EQ(frame.size(), size);
    ASSERT_EQ(frame.type(), CV_8UC3);
    const uchar* data = frame.data;
    const size_t bytes = frame.total() * frame.elemSize();

    source.copyTo(frame);
    cv::GaussianBlur(frame, frame, cv::Size(), 1.5);
    frame.convertTo(frame, -1, 1.1, 0);
    EXPECT_EQ(frame.data, data);
    EXPECT_EQ(frame.at<cv::Vec3b>(540, 960), cv::Vec3b(11, 22, 33));

    cv::Mat gray(size, CV_8UC1);
    cv::cvtColor(frame, gray, cv::COLOR_BGR2GRAY);  // an ordinary matrix reading it
    const cv::Mat clone = frame.clone();            // a copy on the heap
    EXPECT_NE(clone.data, data);

    if (!PageAllocator::takesOwnPages(bytes)) GTEST_SKIP() << "every block comes from the heap in this build";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)), 0u);
    cv::Mat shared = frame;
    frame.release();
    EXPECT_TRUE(mapped(data, bytes)) << "still shared";
    shared.release();
    EXPECT_FALSE(mapped(data, bytes));
}

}  // namespace
}  // namespace kavri::platform
