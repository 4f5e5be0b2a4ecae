/*
 * Checks that StillImageSource converts a bitmap into planes for the pixel format set beforehand,
 * reporting plane count, sizes, row bytes and pixel bytes. Of the formats shown, only the
 * bi-planar full-range one also yields a pixelBuffer. Setting the same bitmap object again skips
 * conversion, and an unrecognised format leaves the last results in place.
 */
#include "basics/video/StillImageSource.hpp"

#include <gtest/gtest.h>

namespace kavri {
namespace {

// Fills a width by height four-channel bitmap with one colour, its channels in the order passed.
platform::BitmapPtr solid(int width, int height, cv::Scalar rgba) {
    return platform::Bitmap::make(cv::Mat(height, width, CV_8UC4, rgba));
}

std::vector<uint8_t> firstPixel(const StillImageSource& source, size_t bytes) {
    const auto& plane = source.planes()[0];
    return {plane.data, plane.data + bytes};
}

TEST(StillImageSource, ThirtyTwoBitOrders) {
    struct Case {
        platform::OSType format;
        std::vector<uint8_t> pixel;
    };
    // Red at full alpha lands as 255,255,0,0 in ARGB and 0,0,255,255 in BGRA; RGBA and ABGR both
    // read 255,0,0,255 because red and alpha sit at opposite ends in each. Row bytes are 4 pixels
    // times 4 bytes, 16.
    const Case cases[] = {
        {platform::PixelFormat::k32ARGB, {255, 255, 0, 0}},
        {platform::PixelFormat::k32BGRA, {0, 0, 255, 255}},
        {platform::PixelFormat::k32RGBA, {255, 0, 0, 255}},
        {platform::PixelFormat::k32ABGR, {255, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        StillImageSource source;
        source.setPixelFormat(c.format);
        source.setCurrentImage(solid(4, 2, {255, 0, 0, 255}));
        EXPECT_EQ(source.err(), 0);
        EXPECT_EQ(source.planeCount(), 1);
        EXPECT_EQ(source.planes()[0].width, 4u);
        EXPECT_EQ(source.planes()[0].height, 2u);
        EXPECT_EQ(source.planes()[0].rowBytes, 16u);
        EXPECT_EQ(firstPixel(source, 4), c.pixel);
        EXPECT_FALSE(source.pixelBuffer());
    }
}

TEST(StillImageSource, SameImageConvertsOnceAndUnknownFormatKeepsResults) {
    StillImageSource source;
    source.setPixelFormat(platform::PixelFormat::k32ARGB);
    auto red = solid(4, 2, {255, 0, 0, 255});
    source.setCurrentImage(red);
    const uint8_t* planeBefore = source.planes()[0].data;
    source.setPixelFormat(platform::PixelFormat::k32BGRA);
    source.setCurrentImage(red);  // same object: no conversion
    // The data pointer and the ARGB bytes are unchanged although BGRA is now set, because the
    // repeated object was not converted.
    EXPECT_EQ(source.planes()[0].data, planeBefore);
    EXPECT_EQ(firstPixel(source, 4), (std::vector<uint8_t>{255, 255, 0, 0}));
    source.setPixelFormat(platform::fourCharCode("abcd"));
    source.setCurrentImage(solid(4, 2, {0, 255, 0, 255}));
    // The unknown format neither converts the green bitmap nor sets an error.
    EXPECT_EQ(source.planes()[0].data, planeBefore);
    EXPECT_EQ(source.planeCount(), 1);
    EXPECT_EQ(source.err(), 0);
}

TEST(StillImageSource, YpCbCrPlanes) {
    StillImageSource source;
    source.setPixelFormat(platform::PixelFormat::k420YpCbCr8BiPlanarFullRange);
    source.setCurrentImage(solid(4, 4, {255, 255, 255, 255}));
    ASSERT_EQ(source.planeCount(), 2);
    // Bi-planar 4x4: luma rows are 4 bytes, and the chroma plane is 2x2 with interleaved pairs, so
    // its rows are 4 bytes as well.
    EXPECT_EQ(source.planes()[0].rowBytes, 4u);
    EXPECT_EQ(source.planes()[1].width, 2u);
    EXPECT_EQ(source.planes()[1].height, 2u);
    EXPECT_EQ(source.planes()[1].rowBytes, 4u);
    EXPECT_EQ(source.planes()[0].data[0], 255);
    ASSERT_TRUE(source.pixelBuffer());
    EXPECT_EQ(source.pixelBuffer()->baseAddressOfPlane(0)[source.pixelBuffer()->bytesPerRowOfPlane(0) + 1], 255);
    EXPECT_EQ(source.pixelBuffer()->baseAddressOfPlane(1)[0], 128);

    source.setPixelFormat(platform::PixelFormat::k420YpCbCr8Planar);
    source.setCurrentImage(solid(4, 4, {255, 255, 255, 255}));
    ASSERT_EQ(source.planeCount(), 3);
    EXPECT_EQ(source.planes()[1].rowBytes, 2u);
    EXPECT_EQ(source.planes()[0].data[0], 235);  // video range white
    EXPECT_FALSE(source.pixelBuffer());

    source.setPixelFormat(platform::PixelFormat::k422YpCbCr8);
    source.setCurrentImage(solid(3, 1, {0, 0, 0, 255}));
    // Black in this 4:2:2 layout alternates chroma 128 with luma 16.
    EXPECT_EQ(firstPixel(source, 4), (std::vector<uint8_t>{128, 16, 128, 16}));

    source.setPixelFormat(platform::PixelFormat::k16LE565);
    source.setCurrentImage(solid(2, 1, {255, 0, 0, 255}));
    // Full red is 0xF800 in 5-6-5, stored low byte first as 0x00, 0xF8.
    EXPECT_EQ(firstPixel(source, 2), (std::vector<uint8_t>{0x00, 0xF8}));
}

}  // namespace
}  // namespace kavri
