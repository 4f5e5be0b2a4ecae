#include "store/KavriCachedDataProvider.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

namespace kavri {
namespace {

std::shared_ptr<KavriImage> photo(cv::Mat rgba) {
    return std::make_shared<KavriImage>(nullptr, KavriImage::ImageFormat::full, 1, true, platform::Bitmap::make(rgba));
}

TEST(KavriCachedDataProvider, RecordsAndCrops) {
    auto& store = KavriCachedDataProvider::shared();
    EXPECT_FALSE(store.getLastSendingImage());  // nothing sent yet in this process

    cv::Mat rgba(480, 640, CV_8UC4, cv::Scalar(0, 0, 255, 255));
    rgba(cv::Rect(100, 50, 200, 100)).setTo(cv::Scalar(255, 0, 0, 255));
    auto frame = photo(rgba);

    store.setLastSendingImage(std::make_shared<LastSendingImage>(frame, nullptr, nullptr));
    EXPECT_EQ(store.getLastSendingImage(), frame->bitmap());

    auto corners = std::make_shared<Corners>(100, 50, 300, 50, 300, 150, 100, 150);
    store.setLastSendingImage(std::make_shared<LastSendingImage>(frame, corners, nullptr));
    auto first = store.getLastSendingImage();
    auto second = store.getLastSendingImage();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), (platform::Size{200, 100}));
    EXPECT_NE(first, second);
    EXPECT_EQ(cv::norm(first->pixels(), second->pixels(), cv::NORM_INF), 0);
    EXPECT_EQ(first->pixels().at<cv::Vec4b>(50, 100), cv::Vec4b(255, 0, 0, 255));

    // Corners outside the frame never read outside it; non-finite corners give nothing.
    store.setLastSendingImage(std::make_shared<LastSendingImage>(
        frame, std::make_shared<Corners>(600, 400, 900, 400, 900, 700, 600, 700), nullptr));
    auto outside = store.getLastSendingImage();
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->pixels().at<cv::Vec4b>(200, 200), cv::Vec4b(0, 0, 0, 255));
    store.setLastSendingImage(
        std::make_shared<LastSendingImage>(frame, std::make_shared<Corners>(NAN, 0, 10, 0, 10, 10, 0, 10), nullptr));
    EXPECT_FALSE(store.getLastSendingImage());

    auto cropped = platform::Bitmap::make(cv::Mat(2, 2, CV_8UC4));
    store.setLastSendingImage(std::make_shared<LastSendingImage>(frame, corners, cropped));
    EXPECT_EQ(store.getLastSendingImage(), cropped);
}

}  // namespace
}  // namespace kavri
