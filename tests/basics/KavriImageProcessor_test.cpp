/*
 * Tests the shared image processor end to end. Helpers wrap a BGR matrix as a bi-planar full-range
 * pixel buffer (a camera frame) or a solid BGRA bitmap (a still photo). They fill an OrderBuilder
 * with optional steps and pass the built order to KavriImageProcessor::shared().process, which
 * returns a bitmap or a null pointer on failure. The tests cover conversion to RGBA, photos
 * returned as the same object, truncating scale, crop clamping, and the exact pair of log lines
 * written when a step fails. They also cover rotation rules, buffer lock counts returning to zero,
 * and concurrent calls on the one shared processor.
 */
#include "basics/KavriImageProcessor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "SystemLogCapture.hpp"
#include "platform/media/FrameConversion.hpp"

namespace kavri {
namespace {

using Builder = KavriImageProcessor::OrderBuilder;

// A frame carries only a pixel buffer: isARGB is false and there is no bitmap, so the processor
// must convert the buffer before any step.
std::shared_ptr<KavriImage> cameraFrame(const cv::Mat& bgr,
                                        KavriImage::ImageFormat format = KavriImage::ImageFormat::full) {
    return std::make_shared<KavriImage>(
        platform::FrameConversion::pixelBufferFromBGR(bgr, platform::PixelFormat::k420YpCbCr8BiPlanarFullRange), format,
        1, false, nullptr);
}

// A photo has no buffer, isARGB true and its picture in the bitmap; every pixel is the same, so
// only sizes and identity matter to the tests using it.
std::shared_ptr<KavriImage> photo(int width, int height) {
    return std::make_shared<KavriImage>(
        nullptr, KavriImage::ImageFormat::full, 1, true,
        platform::Bitmap::make(cv::Mat(height, width, CV_8UC4, cv::Scalar(10, 20, 30, 255))));
}

// An empty steps function is skipped, so the order then has no steps at all; a null result from
// process is how every failure shows up here.
platform::BitmapPtr run(const std::shared_ptr<KavriImage>& image, const std::function<void(Builder&)>& steps = {}) {
    Builder builder(image);
    if (steps) steps(builder);
    return KavriImageProcessor::shared().process(*builder.build());
}

// A 1000 × 1000 frame, dark grey, with a white 20 × 20 block at (0, 0) and a black one at (900, 0).
cv::Mat markedFrame() {
    cv::Mat bgr(1000, 1000, CV_8UC3, cv::Scalar::all(100));
    // The white block gives a red value of 255 at a crop starting inside it; the black one at x
    // 900 gives 0.
    bgr(cv::Rect(0, 0, 20, 20)).setTo(cv::Scalar::all(255));
    bgr(cv::Rect(900, 0, 20, 20)).setTo(cv::Scalar::all(0));
    return bgr;
}

TEST(KavriImageProcessor, NoStepsConvertsFrameAndKeepsPhoto) {
    auto frame = cameraFrame(cv::Mat(48, 64, CV_8UC3, cv::Scalar(20, 120, 220)));
    auto result = run(frame);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pixelWidth(), 64);
    EXPECT_EQ(result->pixelHeight(), 48);
    // The BGR input (20, 120, 220) comes back in RGBA order; the tolerance of 2 absorbs rounding
    // in the trip through YCbCr.
    const auto pixel = result->pixels().at<cv::Vec4b>(20, 20);  // R, G, B, A
    EXPECT_NEAR(pixel[0], 220, 2);
    EXPECT_NEAR(pixel[1], 120, 2);
    EXPECT_NEAR(pixel[2], 20, 2);
    EXPECT_EQ(pixel[3], 255);
    // A lock count of zero after processing shows the buffer locked for reading was unlocked
    // again.
    EXPECT_EQ(frame->buffer()->lockCount(), 0);
    // A grayscale-format frame is processed in colour like its twin.
    auto gray =
        run(std::make_shared<KavriImage>(frame->buffer(), KavriImage::ImageFormat::grayscale, 1, false, nullptr));
    // NORM_INF of zero means not a single channel of a single pixel differs between the two
    // results.
    EXPECT_EQ(cv::norm(gray->pixels(), result->pixels(), cv::NORM_INF), 0);
    auto still = photo(300, 200);
    // With no steps a photo's own bitmap object comes back, compared by pointer rather than by
    // pixels.
    EXPECT_EQ(run(still), still->originalImage());
}

TEST(KavriImageProcessor, ScalesByFactorWithTruncationAndToSize) {
    struct Case {
        int width, height, expectedWidth, expectedHeight;
    };
    // Halving truncates: 1081 × 0.5 = 540.5 gives 540 and 1921 × 0.5 = 960.5 gives 960, the same
    // as the even sizes.
    for (const auto& c : {Case{1080, 1920, 540, 960}, Case{1081, 1921, 540, 960}}) {
        auto result = run(cameraFrame(cv::Mat(c.height, c.width, CV_8UC3, cv::Scalar::all(80))),
                          [](Builder& b) { b.scaleFactor(0.5f); });
        ASSERT_TRUE(result);
        EXPECT_EQ(result->pixelWidth(), c.expectedWidth);
        EXPECT_EQ(result->pixelHeight(), c.expectedHeight);
    }
    auto still = photo(300, 200);
    // Scaling a photo to the size it already has returns the original object, not a copy.
    EXPECT_EQ(run(still, [](Builder& b) { b.scaleToSize({300, 200}); }), still->originalImage());
    // A photo scaled by 0.5 goes from 300 × 200 to 150 × 100, the same factor rule as for frames.
    EXPECT_EQ(run(still, [](Builder& b) { b.scaleFactor(0.5f); })->size(), (platform::Size{150, 100}));
}

TEST(KavriImageProcessor, CropClampsRectanglesIntoTheFrame) {
    auto frame = cameraFrame(markedFrame());
    struct Case {
        platform::Rect rect;
        int width, height;
        uint8_t cornerValue;  // red channel at the crop's top-left pixel
    };
    // The origin is clamped into the frame while the size is kept where it fits: (-10, -10, 100,
    // 100) gives 100 × 100 from the white corner, not the 90 × 90 overlap, and (900, 0, 200, 100)
    // is cut to the 100 columns left, starting on black.
    const Case cases[] = {
        {{-10, -10, 100, 100}, 100, 100, 255},
        {{900, 0, 200, 100}, 100, 100, 0},
        {{5, 5, 10, 10}, 10, 10, 255},
        // Boxes of corners from the server, however absurd, never make more than the frame.
        {{-1e30, -1e30, 2e30, 2e30}, 1000, 1000, 255},
        {{0, 0, 1e9, 1e9}, 1000, 1000, 255},
    };
    for (const auto& c : cases) {
        auto result = run(frame, [&](Builder& b) { b.crop(c.rect); });
        ASSERT_TRUE(result);
        EXPECT_EQ(result->pixelWidth(), c.width);
        EXPECT_EQ(result->pixelHeight(), c.height);
        // The corner value proves where the crop started, since only the marked blocks differ from
        // the grey.
        EXPECT_NEAR(result->pixels().at<cv::Vec4b>(0, 0)[0], c.cornerValue, 2);
    }
    // The same for a still photo, which is cropped by drawing.
    auto still = run(photo(300, 200), [](Builder& b) { b.crop({-1e30, -1e30, 2e30, 2e30}); });
    ASSERT_TRUE(still);
    EXPECT_EQ(still->size(), (platform::Size{300, 200}));
}

TEST(KavriImageProcessor, InvalidCropsFailWithTheirMessages) {
    auto frame = cameraFrame(markedFrame());
    // Rejected: an origin at or past the edge (1000 is already outside a 1000-wide frame), a NaN
    // or infinite value, and a width under one pixel.
    const platform::Rect invalid[] = {
        {1001, 0, 10, 10},         {0, 1001, 10, 10},    {1000, 0, 10, 10},
        {std::nan(""), 0, 10, 10}, {0, 0, INFINITY, 10}, {10, 10, 0.5, 10},
    };
    for (const auto& rect : invalid) {
        // A fresh capture per case keeps earlier runs' lines out, so the exact two lines are the
        // step's own message and then the processor naming the failed step.
        test::SystemLogCapture log;
        EXPECT_FALSE(run(frame, [&](Builder& b) { b.crop(rect); }));
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"Cropping: Error - invalid crop area",
                                                         "ImageProcessor: Process FAILED on step: Crop"}));
    }
    test::SystemLogCapture log;
    // A photo crop starting at x 400, past its 300 width, fails with the same crop message.
    EXPECT_FALSE(run(photo(300, 200), [](Builder& b) { b.crop({400, 0, 10, 10}); }));
    EXPECT_TRUE(log.contains("Cropping: Error - invalid crop area"));
    // The failed crops still leave the frame's buffer unlocked.
    EXPECT_EQ(frame->buffer()->lockCount(), 0);
}

TEST(KavriImageProcessor, BadScaleTargetsAndMissingPicturesFail) {
    auto frame = cameraFrame(cv::Mat(40, 40, CV_8UC3, cv::Scalar::all(1)));
    // Zero, negative and NaN widths and an enormous 1e9 × 1e9 target all fail at allocation, with
    // the same pair of lines.
    for (platform::Size size :
         {platform::Size{0, 10}, platform::Size{-5, 10}, platform::Size{NAN, 10}, platform::Size{1e9, 1e9}}) {
        test::SystemLogCapture log;
        EXPECT_FALSE(run(frame, [&](Builder& b) { b.scaleToSize(size); }));
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"ImageScale: Could not allocate buffer",
                                                         "ImageProcessor: Process FAILED on step: Scale"}));
    }
    {
        test::SystemLogCapture log;
        // Without a buffer or a photo the conversion to ARGB fails before any step runs.
        EXPECT_FALSE(run(std::make_shared<KavriImage>(nullptr, KavriImage::ImageFormat::full, 1, false, nullptr)));
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"ConvertToARGB: Error - buffer is null",
                                                         "ImageProcessor: Convertion to ARGB failed"}));
    }
    {
        // isARGB without photo or buffer: no bitmap, so no stale pixels of an earlier call.
        run(std::make_shared<KavriImage>(frame->buffer(), KavriImage::ImageFormat::full, 1, true, nullptr));
        test::SystemLogCapture log;
        EXPECT_FALSE(run(std::make_shared<KavriImage>(nullptr, KavriImage::ImageFormat::full, 1, true, nullptr)));
        EXPECT_TRUE(log.contains("ImageProcessor: Convertion to ARGB failed"));
    }
    {
        test::SystemLogCapture log;
        // A buffer already in 32ARGB has no separate planes for the converter to read, so
        // conversion fails, and the lock taken for it is released.
        auto argbBuffer = platform::PixelBuffer::create(8, 8, platform::PixelFormat::k32ARGB);
        EXPECT_FALSE(run(std::make_shared<KavriImage>(argbBuffer, KavriImage::ImageFormat::full, 1, false, nullptr)));
        EXPECT_TRUE(log.contains("ConvertToARGB: Error - could not obtain plane data. Possibly wrong format?"));
        EXPECT_EQ(argbBuffer->lockCount(), 0);
    }
}

TEST(KavriImageProcessor, ARGBImageWithoutPhotoGoesThroughTheConverter) {
    auto frame = cameraFrame(cv::Mat(20, 30, CV_8UC3, cv::Scalar(200, 100, 50)));
    // The image is flagged ARGB but has no photo, so its bi-planar buffer is converted; red 50
    // from BGR (200, 100, 50) proves the colour passed through that conversion.
    auto result = run(std::make_shared<KavriImage>(frame->buffer(), KavriImage::ImageFormat::full, 1, true, nullptr),
                      [](Builder& b) { b.scaleFactor(1.0f); });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pixelWidth(), 30);
    EXPECT_NEAR(result->pixels().at<cv::Vec4b>(5, 5)[0], 50, 2);
}

TEST(KavriImageProcessor, RotatesRawByQuarterTurnsOnlyAndPhotosByAnyAngle) {
    cv::Mat bgr(50, 100, CV_8UC3, cv::Scalar::all(60));
    bgr(cv::Rect(0, 0, 10, 10)).setTo(cv::Scalar::all(250));
    auto frame = cameraFrame(bgr);
    auto turned = run(frame, [](Builder& b) { b.rotate(90); });
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->pixelWidth(), 50);
    EXPECT_EQ(turned->pixelHeight(), 100);
    // A 10 × 10 block in the top-left corner of a 100 × 50 image lands in columns 40 to 49 of the
    // 50-wide turned image, so (row 2, column 47) is inside it.
    EXPECT_GT(turned->pixels().at<cv::Vec4b>(2, 47)[0], 240);  // top-left went to the top-right
    // A 45 degree turn is not applied to a raw frame: its width stays 100.
    auto unturned = run(frame, [](Builder& b) { b.rotate(45); });
    EXPECT_EQ(unturned->pixelWidth(), 100);
    auto photoTurned = run(photo(100, 50), [](Builder& b) { b.rotate(45); });
    // A photo's bounding box after 45 degrees is (100 + 50) × cos 45° ≈ 106.07, hence 106 give or
    // take 1.
    EXPECT_NEAR(photoTurned->size().width, 106, 1);
}

TEST(KavriImageProcessor, ConcurrentCallsDoNotInterfere) {
    auto bright = cameraFrame(cv::Mat(240, 320, CV_8UC3, cv::Scalar::all(230)));
    auto dark = cameraFrame(cv::Mat(480, 640, CV_8UC3, cv::Scalar::all(20)));
    platform::BitmapPtr first, second;
    std::thread a([&] {
        // Each thread overwrites its own result on every pass, so only the last of its ten runs is
        // checked.
        for (int i = 0; i < 10; ++i) first = run(bright, [](Builder& b) { b.scaleFactor(0.5f); });
    });
    std::thread b([&] {
        for (int i = 0; i < 10; ++i) second = run(dark, [](Builder& b) { b.crop({0, 0, 100, 100}); });
    });
    a.join();
    b.join();
    run(dark);  // a later call must not touch earlier results
    // Half of 320 is 160, and the bright mean shows no pixels came from the dark frame's crop.
    EXPECT_EQ(first->pixelWidth(), 160);
    EXPECT_NEAR(cv::mean(first->pixels())[0], 230, 2);
    // A mean of 20 shows the 100 × 100 crop was taken from the dark frame, never the bright one
    // running at the same time.
    EXPECT_NEAR(cv::mean(second->pixels())[0], 20, 2);
}

}  // namespace
}  // namespace kavri
