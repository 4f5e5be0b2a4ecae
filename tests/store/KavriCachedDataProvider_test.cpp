/*
 * Tests how KavriCachedDataProvider's shared instance returns the last image sent: the frame's own
 * bitmap, a crop to the bounding box of the given corners, or the crop supplied with it. The
 * second test checks that the crop is clipped to the frame for any corners and stays within a
 * memory bound.
 */
#include "store/KavriCachedDataProvider.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "PeakMemory.hpp"

namespace kavri {
namespace {

// A still photo: a KavriImage with no pixel buffer, carrying the given RGBA pixels as its bitmap.
std::shared_ptr<KavriImage> photo(cv::Mat rgba) {
    return std::make_shared<KavriImage>(nullptr, KavriImage::ImageFormat::full, 1, true, platform::Bitmap::make(rgba));
}

TEST(KavriCachedDataProvider, RecordsAndCrops) {
    auto& store = KavriCachedDataProvider::shared();
    // The instance is process-wide, so this holds only while no earlier test in the process has
    // set an image.
    EXPECT_FALSE(store.getLastSendingImage());  // nothing sent yet in this process

    cv::Mat rgba(480, 640, CV_8UC4, cv::Scalar(0, 0, 255, 255));
    rgba(cv::Rect(100, 50, 200, 100)).setTo(cv::Scalar(255, 0, 0, 255));
    auto frame = photo(rgba);

    // With neither corners nor a crop, the frame's own bitmap object comes back.
    store.setLastSendingImage(std::make_shared<LastSendingImage>(frame, nullptr, nullptr));
    EXPECT_EQ(store.getLastSendingImage(), frame->bitmap());

    auto corners = std::make_shared<Corners>(100, 50, 300, 50, 300, 150, 100, 150);
    store.setLastSendingImage(std::make_shared<LastSendingImage>(frame, corners, nullptr));
    // Each call crops anew: two distinct bitmaps with equal pixels, sized by the corners' box, 300
    // − 100 by 150 − 50.
    auto first = store.getLastSendingImage();
    auto second = store.getLastSendingImage();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), (platform::Size{200, 100}));
    EXPECT_NE(first, second);
    EXPECT_EQ(cv::norm(first->pixels(), second->pixels(), cv::NORM_INF), 0);
    // The box matches the marked rectangle, so the pixel at row 50, column 100 of the crop is
    // marked.
    EXPECT_EQ(first->pixels().at<cv::Vec4b>(50, 100), cv::Vec4b(255, 0, 0, 255));

    auto cropped = platform::Bitmap::make(cv::Mat(2, 2, CV_8UC4));
    // A supplied crop wins over the corners and is returned as given.
    store.setLastSendingImage(std::make_shared<LastSendingImage>(frame, corners, cropped));
    EXPECT_EQ(store.getLastSendingImage(), cropped);
}

TEST(KavriCachedDataProvider, CropKeepsToTheFrameWhateverTheCorners) {
    // The corners come from the server: the crop is the part of their box inside the frame, and
    // corners that are no numbers or whose box misses the frame give nothing.
    auto& store = KavriCachedDataProvider::shared();
    cv::Mat rgba(480, 640, CV_8UC4, cv::Scalar(0, 0, 255, 255));
    rgba(cv::Rect(600, 400, 40, 80)).setTo(cv::Scalar(255, 0, 0, 255));
    auto frame = photo(rgba);
    const float huge = 1e30f, inf = INFINITY;
    struct Case {
        const char* what;
        Corners corners;
        int width, height;  // 0: nothing
    };
    // Clipping the first box to the 640 × 480 frame leaves x 600 to 640 and y 400 to 480, hence 40
    // × 80; boxes covering the whole frame clip to 640 × 480.
    const Case cases[] = {
        {"box reaching past the bottom right", {600, 400, 900, 400, 900, 700, 600, 700}, 40, 80},
        {"box of 12000 x 12000 from the origin", {0, 0, 12000, 0, 12000, 12000, 0, 12000}, 640, 480},
        {"corners at plus and minus 1e30", {-huge, -huge, huge, -huge, huge, huge, -huge, huge}, 640, 480},
        {"box wholly right of the frame", {700, 0, 900, 0, 900, 100, 700, 100}, 0, 0},
        {"box wholly above the frame", {0, -300, 100, -300, 100, -10, 0, -10}, 0, 0},
        {"not a number", {NAN, 0, 10, 0, 10, 10, 0, 10}, 0, 0},
        {"infinite", {0, 0, inf, 0, inf, 10, 0, 10}, 0, 0},
    };
    for (const auto& c : cases) {
        store.setLastSendingImage(
            std::make_shared<LastSendingImage>(frame, std::make_shared<Corners>(c.corners), nullptr));
        // Peak memory must grow by less than 32 MiB: a 12000 × 12000 RGBA box would need about 576
        // MB, so the crop must not be drawn at the box's size.
        test::resetPeakResident();
        const size_t before = test::peakResidentBytes();
        const auto cropped = store.getLastSendingImage();
        EXPECT_LT(test::peakResidentBytes() - before, 32u << 20) << c.what;
        if (c.width == 0) {
            EXPECT_FALSE(cropped) << c.what;
            continue;
        }
        ASSERT_TRUE(cropped) << c.what;
        EXPECT_EQ(cropped->size(), (platform::Size{static_cast<double>(c.width), static_cast<double>(c.height)}))
            << c.what;
        // The frame's own pixels, never a black margin: the bottom-right pixel is the marked one.
        EXPECT_EQ(cropped->pixels().at<cv::Vec4b>(c.height - 1, c.width - 1), cv::Vec4b(255, 0, 0, 255)) << c.what;
    }
}

}  // namespace
}  // namespace kavri
