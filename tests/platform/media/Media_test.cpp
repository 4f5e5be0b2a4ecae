/*
 * Tests the media layer. YpCbCrToARGB turns 4:2:0 bi-planar frames into alpha-first 8-bit pixels;
 * these frames hold a luma plane and an interleaved Cb/Cr plane at half the width and height.
 * RGBToYpCbCr does the reverse from several packed layouts. FrameConversion moves OpenCV BGR
 * images into pixel buffers and back out as colour, grey or BGRA bitmaps. Jpeg, rotate8888,
 * scale8888 and Drawing transform bitmaps. Most results are checked against independent formulas
 * or OpenCV rather than fixed bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/media/FrameConversion.hpp"
#include "platform/media/ImageOps.hpp"
#include "platform/media/Jpeg.hpp"
#include "platform/media/PixelBuffer.hpp"
#include "platform/media/YpCbCr.hpp"

namespace kavri::platform {
namespace {

// Reference written from the published BT.709 constants, independent of the fixed-point code:
// full range, luminance floor 1, chroma offset 128, round to nearest, clamp.
std::array<int, 3> referenceRGB(int y, int cb, int cr) {
    // A luma floor of 1 matches what the converter does, so black (0,128,128) gives 1 in all three
    // channels.
    const double luma = std::clamp(y, 1, 255);
    const double u = cb - 128.0, v = cr - 128.0;
    auto clampRound = [](double value) { return static_cast<int>(std::clamp(std::lround(value), 0L, 255L)); };
    // R uses only Cr, B uses only Cb, and G uses both. For red (63,102,255), u is -26 and v is
    // 127: R is 63+200.0=263, clamped to 255; G is 63+4.87-59.45, about 8; and B is 63-48.25,
    // about 15.
    return {clampRound(luma + 1.5748 * v), clampRound(luma - 0.1873 * u - 0.4681 * v), clampRound(luma + 1.8556 * u)};
}

TEST(YpCbCrToARGB, MatchesIndependentReferenceForTableOfPixels) {
    struct Case {
        const char* name;
        int y, cb, cr;
    };
    const Case cases[] = {
        {"black", 0, 128, 128},      {"YpMin edge", 1, 128, 128},    {"white", 255, 128, 128},
        {"mid grey", 128, 128, 128}, {"red", 63, 102, 255},          {"green", 173, 42, 26},
        {"blue", 18, 255, 118},      {"chroma extremes", 128, 0, 0}, {"chroma maxima", 128, 255, 255},
    };
    auto conversion = YpCbCrToARGB::generate(YpCbCrMatrix::ITU_R_709_2(), YpCbCrPixelRange::full());
    ASSERT_TRUE(conversion);
    for (const auto& c : cases) {
        // A 2 × 2 block shares one chroma pair.
        uint8_t luma[4] = {static_cast<uint8_t>(c.y), static_cast<uint8_t>(c.y), static_cast<uint8_t>(c.y),
                           static_cast<uint8_t>(c.y)};
        uint8_t chroma[2] = {static_cast<uint8_t>(c.cb), static_cast<uint8_t>(c.cr)};
        uint8_t out[16] = {};
        // The arguments are the luma plane with row stride 2, the chroma plane with stride 2, a
        // width and height of 2, the output with stride 8 (2 pixels × 4 bytes), and alpha 255.
        ASSERT_EQ(conversion->convert420BiPlanar({luma, 2}, {chroma, 2}, 2, 2, out, 8, 255), MediaError::kNoError);
        const auto expected = referenceRGB(c.y, c.cb, c.cr);
        // Alpha comes first, then R, G and B. The fixed-point result may differ from the reference
        // by one level.
        EXPECT_EQ(out[0], 255) << c.name;
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(out[1 + channel], expected[static_cast<size_t>(channel)], 1)
                << c.name << " channel " << channel;
        }
    }
    // The luminance floor: a code of 0 reads as 1, exactly.
    uint8_t luma[4] = {0, 0, 0, 0}, chroma[2] = {128, 128}, out[16] = {};
    conversion->convert420BiPlanar({luma, 2}, {chroma, 2}, 2, 2, out, 8, 255);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(out[3], 1);
}

TEST(YpCbCrToARGB, HandlesOddSizesPaddedRowsAndRejectsBadInput) {
    // A 3 × 3 frame with padded strides of 7 and 9. The chroma plane rounds up to 2 × 2 pairs, so
    // each of its rows uses 4 of its 9 bytes.
    auto buffer = PixelBuffer::createWithBytesPerRow(3, 3, PixelFormat::k420YpCbCr8BiPlanarFullRange, {7, 9});
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->widthOfPlane(1), 2);
    EXPECT_EQ(buffer->heightOfPlane(1), 2);
    // 21 is 3 rows × 7 and 18 is 2 rows × 9, so the padding is filled too. With neutral chroma at
    // full range, red equals the luma of 200.
    std::fill_n(buffer->baseAddressOfPlane(0), 21, 200);
    std::fill_n(buffer->baseAddressOfPlane(1), 18, 128);
    auto conversion = YpCbCrToARGB::generate(YpCbCrMatrix::ITU_R_709_2(), YpCbCrPixelRange::full());
    std::vector<uint8_t> out(3 * 3 * 4);
    ASSERT_EQ(conversion->convert420BiPlanar({buffer->baseAddressOfPlane(0), 7}, {buffer->baseAddressOfPlane(1), 9}, 3,
                                             3, out.data(), 12, 255),
              MediaError::kNoError);
    for (size_t i = 0; i < out.size(); i += 4) EXPECT_EQ(out[i + 1], 200);
    EXPECT_NE(
        conversion->convert420BiPlanar({nullptr, 7}, {buffer->baseAddressOfPlane(1), 9}, 3, 3, out.data(), 12, 255),
        MediaError::kNoError);
    // A luma stride of 2 is less than the width of 3 and must be refused, just as a null plane is.
    EXPECT_NE(conversion->convert420BiPlanar({buffer->baseAddressOfPlane(0), 2}, {buffer->baseAddressOfPlane(1), 9}, 3,
                                             3, out.data(), 12, 255),
              MediaError::kNoError);
    // generate refuses this hand-built range.
    EXPECT_FALSE(YpCbCrToARGB::generate(YpCbCrMatrix::ITU_R_709_2(), {0, 128, 0, 255, 255, 0, 255, 0}));
}

// The whole-frame conversion against the per-pixel codes: luminance per pixel, chroma from the
// mean of each 2 × 2 block's per-pixel chroma (fewer pixels at an odd last row or column).
TEST(RGBToYpCbCr, WholeFrameGivesThePerPixelCodesWithinOneLevel) {
    struct Layout {
        const char* name;
        int channels, red, green, blue;
    };
    // B, G, R and R, G, B, A have roads of their own; A, R, G, B takes the general one.
    const Layout layouts[] = {{"BGR", 3, 2, 1, 0}, {"RGBA", 4, 0, 1, 2}, {"ARGB", 4, 1, 2, 3}};
    // Odd sizes and 1 × 1 produce partial chroma blocks at the last row or column.
    const cv::Size sizes[] = {{64, 48}, {37, 21}, {1, 1}, {2, 7}};
    // A fixed seed gives the same random pixels on every run.
    cv::RNG random(38);
    for (const auto& range : {YpCbCrPixelRange::full(), YpCbCrPixelRange::videoClamped()}) {
        const auto conversion = RGBToYpCbCr::generate(YpCbCrMatrix::ITU_R_709_2(), range);
        ASSERT_TRUE(conversion);
        for (const auto& layout : layouts) {
            for (const auto& size : sizes) {
                SCOPED_TRACE(::testing::Message() << layout.name << " " << size << " range floor " << range.YpMin);
                // Rows padded by a few bytes; random pixels, with black, white and pure colours
                // among them for the clamps.
                cv::Mat pixels(size.height, size.width * layout.channels + 5, CV_8UC1);
                random.fill(pixels, cv::RNG::UNIFORM, 0, 256);
                const uint8_t extremes[][3] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
                // About a fifth of the pixel count is overwritten with extreme colours at random
                // positions.
                for (int i = 0; i < size.area() / 5; ++i) {
                    const auto& colour = extremes[i % 5];
                    uint8_t* pixel =
                        pixels.ptr(random.uniform(0, size.height)) + random.uniform(0, size.width) * layout.channels;
                    pixel[layout.red] = colour[0];
                    pixel[layout.green] = colour[1];
                    pixel[layout.blue] = colour[2];
                }
                const int chromaWidth = (size.width + 1) / 2, chromaHeight = (size.height + 1) / 2;
                // Output rows are 3 bytes wider than needed and filled with 7 beforehand, so any
                // write past the end of a row shows up.
                cv::Mat luma(size.height, size.width + 3, CV_8UC1, cv::Scalar(7));
                cv::Mat chroma(chromaHeight, chromaWidth * 2 + 3, CV_8UC1, cv::Scalar(7));
                conversion->convertTo420BiPlanar(pixels.data, pixels.step, layout.channels, layout.red, layout.green,
                                                 layout.blue, size.width, size.height, luma.data, luma.step,
                                                 chroma.data, chroma.step);
                const auto rgb = [&](int y, int x) {
                    const uint8_t* pixel = pixels.ptr(y) + x * layout.channels;
                    return cv::Vec3i(pixel[layout.red], pixel[layout.green], pixel[layout.blue]);
                };
                // The largest difference, and how many codes differ: only values within a hair of
                // halfway between two codes may round the other way.
                int worst = 0, differing = 0, codes = 0;
                const auto compare = [&](int code, int expected) {
                    worst = std::max(worst, std::abs(code - expected));
                    differing += code != expected;
                    ++codes;
                };
                for (int y = 0; y < size.height; ++y) {
                    for (int x = 0; x < size.width; ++x) {
                        const auto [r, g, b] = rgb(y, x).val;
                        compare(luma.at<uint8_t>(y, x), conversion->luminance(r, g, b));
                    }
                    EXPECT_EQ(luma.at<uint8_t>(y, size.width), 7) << "beyond the row";
                }
                for (int cy = 0; cy < chromaHeight; ++cy) {
                    for (int cx = 0; cx < chromaWidth; ++cx) {
                        float sumCb = 0, sumCr = 0;
                        int count = 0;
                        for (int y = cy * 2; y < std::min(size.height, cy * 2 + 2); ++y) {
                            for (int x = cx * 2; x < std::min(size.width, cx * 2 + 2); ++x) {
                                const auto [r, g, b] = rgb(y, x).val;
                                float cb, cr;
                                conversion->chroma(r, g, b, cb, cr);
                                sumCb += cb;
                                sumCr += cr;
                                ++count;
                            }
                        }
                        const uint8_t* pair = chroma.ptr(cy) + cx * 2;
                        // The expected chroma averages unrounded floats and rounds once. Any
                        // rounding inside the whole-frame code can therefore move a code by at
                        // most one.
                        compare(pair[0], conversion->chromaCode(sumCb / count));
                        compare(pair[1], conversion->chromaCode(sumCr / count));
                    }
                    EXPECT_EQ(chroma.at<uint8_t>(cy, chromaWidth * 2), 7) << "beyond the row";
                }
                EXPECT_LE(worst, 1);
                // At most one code in a thousand may differ.
                EXPECT_LE(differing, codes / 1000);
            }
        }
    }
}

TEST(FrameConversion, BGRRoundTripThroughFullRangeBufferKeepsColours) {
    cv::Mat bgr(4, 4, CV_8UC3, cv::Scalar(40, 160, 220));
    // Converts through a full-range buffer and back. The uniform colour must return within 2
    // levels, now in R, G, B, A order.
    auto buffer = FrameConversion::pixelBufferFromBGR(bgr, PixelFormat::k420YpCbCr8BiPlanarFullRange);
    ASSERT_TRUE(buffer);
    auto bitmap = FrameConversion::colourBitmap(*buffer);
    ASSERT_TRUE(bitmap);
    const auto pixel = bitmap->pixels().at<cv::Vec4b>(1, 1);
    EXPECT_NEAR(pixel[0], 220, 2);
    EXPECT_NEAR(pixel[1], 160, 2);
    EXPECT_NEAR(pixel[2], 40, 2);
    EXPECT_EQ(pixel[3], 255);
    auto gray = FrameConversion::luminanceBitmap(*buffer);
    ASSERT_TRUE(gray);
    EXPECT_TRUE(gray->isGrayscale());
    // The grey bitmap is taken directly from the luma plane.
    EXPECT_EQ(gray->pixels().at<uint8_t>(0, 0), buffer->baseAddressOfPlane(0)[0]);
}

TEST(FrameConversion, IntoBGRAGivesTheColourBitmapsPixelsInCairosOrderAndKeepsItsMemory) {
    // A picture whose colours differ in every channel, so that a wrong order shows.
    cv::Mat bgr(6, 8, CV_8UC3);
    for (int y = 0; y < bgr.rows; ++y) {
        for (int x = 0; x < bgr.cols; ++x) bgr.at<cv::Vec3b>(y, x) = cv::Vec3b(30 * x, 40 * y, 200 - 10 * x);
    }
    for (OSType format : {PixelFormat::k420YpCbCr8BiPlanarFullRange, PixelFormat::k420YpCbCr8BiPlanarVideoRange,
                          PixelFormat::k32BGRA, PixelFormat::k32ARGB, PixelFormat::k32ABGR}) {
        SCOPED_TRACE(format);
        auto buffer = FrameConversion::pixelBufferFromBGR(bgr, format);
        ASSERT_TRUE(buffer);
        const cv::Mat rgba = FrameConversion::colourBitmap(*buffer)->pixels();
        cv::Mat bgra;
        ASSERT_TRUE(FrameConversion::intoBGRA(*buffer, bgra));
        const uchar* memory = bgra.data;
        ASSERT_TRUE(FrameConversion::intoBGRA(*buffer, bgra));
        EXPECT_EQ(bgra.data, memory) << "the second frame of the same size reuses the memory";
        cv::Mat expected;
        cv::cvtColor(rgba, expected, cv::COLOR_RGBA2BGRA);
        // An infinity-norm of zero means BGRA must equal the colour bitmap with its channels
        // swapped, exactly, for both the YUV formats and the packed formats.
        EXPECT_EQ(cv::norm(bgra, expected, cv::NORM_INF), 0);
    }
}

TEST(Jpeg, EncodesAndDecodesAndRejectsGarbage) {
    cv::Mat rgba(60, 80, CV_8UC4, cv::Scalar(200, 50, 20, 255));
    auto bitmap = Bitmap::make(rgba);
    // Quality 0.6. The output must begin with FF D8, the JPEG start-of-image marker.
    auto bytes = Jpeg::encode(*bitmap, 0.6);
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    auto decoded = Jpeg::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelWidth(), 80);
    EXPECT_EQ(decoded->pixelHeight(), 60);
    // The first channel is red at 200, allowed to be off by up to 4 from JPEG loss.
    EXPECT_NEAR(decoded->pixels().at<cv::Vec4b>(30, 40)[0], 200, 4);
    const std::vector<uint8_t> garbage{0xFF, 0xD8, 0x00, 0x01, 0x02};
    // A valid marker followed by junk fails, and so does a null pointer with length zero.
    EXPECT_FALSE(Jpeg::decode(garbage));
    EXPECT_FALSE(Jpeg::decode(nullptr, 0));
    bytes.resize(bytes.size() / 2);  // truncated file
    // A truncated file either decodes to the full size (libjpeg fills the rest) or to nothing.
    auto truncated = Jpeg::decode(bytes);
    EXPECT_TRUE(!truncated || truncated->pixelWidth() == 80);
}

TEST(ImageOps, RotatesByQuarterTurnsAndScales) {
    // 2 × 1 picture: left pixel 1, right pixel 2 (first byte).
    uint8_t source[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    uint8_t out[8] = {};
    // The destination is 1 wide and 2 tall with a row stride of 4, which is the 2 × 1 source
    // turned a quarter.
    ASSERT_EQ(rotate8888({source, 2, 1, 8}, {out, 1, 2, 4}, Rotation::k270DegreesCounterClockwise),
              MediaError::kNoError);
    // 90 degrees clockwise: the left pixel ends on top.
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[4], 2);
    // A destination that keeps the unturned 2 × 1 shape must be rejected for a quarter turn.
    EXPECT_NE(rotate8888({source, 2, 1, 8}, {out, 2, 1, 8}, Rotation::k90DegreesCounterClockwise),
              MediaError::kNoError);
    uint8_t big[4 * 4 * 4];
    std::fill(std::begin(big), std::end(big), 100);
    uint8_t small[2 * 2 * 4] = {};
    ASSERT_EQ(scale8888({big, 4, 4, 16}, {small, 2, 2, 8}), MediaError::kNoError);
    // Halving a uniform picture keeps its value. Byte 5 is the second channel of the second pixel.
    EXPECT_EQ(small[5], 100);
}

TEST(Drawing, RotatedSwapsSidesAndDrawnAtClipsOutside) {
    cv::Mat rgba(100, 200, CV_8UC4, cv::Scalar(10, 20, 30, 255));
    rgba(cv::Rect(0, 0, 10, 10)).setTo(cv::Scalar(255, 0, 0, 255));  // red top-left marker
    auto bitmap = Bitmap::make(rgba);
    // A 90-degree turn swaps the sides, so 200 × 100 becomes 100 × 200.
    auto turned = Drawing::rotated(*bitmap, 90);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->pixelWidth(), 100);
    EXPECT_EQ(turned->pixelHeight(), 200);
    // Clockwise: the top-left corner goes to the top-right.
    EXPECT_EQ(turned->pixels().at<cv::Vec4b>(3, 96)[0], 255);
    auto same = Drawing::rotated(*bitmap, 0);
    EXPECT_EQ(same->pixelWidth(), 200);
    EXPECT_EQ(cv::norm(same->pixels(), bitmap->pixels(), cv::NORM_INF), 0);
    // At (-150,-50), the 200 × 100 picture covers only canvas columns 0 to 49 and rows 0 to 49 of
    // the 100 × 100 canvas. The rest stays opaque black.
    auto outside = Drawing::drawnAt(*bitmap, -150, -50, 100, 100);
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->pixels().at<cv::Vec4b>(10, 10), cv::Vec4b(10, 20, 30, 255));
    EXPECT_EQ(outside->pixels().at<cv::Vec4b>(90, 90), cv::Vec4b(0, 0, 0, 255));
    // A NaN position or a zero width yields no bitmap.
    EXPECT_FALSE(Drawing::drawnAt(*bitmap, std::nan(""), 0, 10, 10));
    EXPECT_FALSE(Drawing::drawnAt(*bitmap, 0, 0, 0, 10));
}

}  // namespace
}  // namespace kavri::platform
