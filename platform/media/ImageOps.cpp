/*
 * Pixel operations on 8-bit images, mostly four-channel. scale8888 and rotate8888 wrap caller
 * memory as cv::Mat headers and write results straight into the destination. The two byte-order
 * swaps are plain loops cloned for AVX2. The Drawing functions make new Bitmaps for turning,
 * resizing and placing a picture on an opaque canvas. scale8888 and Drawing::resized share
 * resample(), which picks the interpolation from the size ratio. Raw-pixel calls report MediaError
 * codes, and Drawing calls return nullptr.
 */
#include "platform/media/ImageOps.hpp"

#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>

#include "platform/media/CpuDispatch.hpp"
#include "platform/media/YpCbCr.hpp"

namespace kavri::platform {

namespace {

bool isValid(const Pixels8888& pixels) {
    // Each row must hold at least width × 4 bytes; data must hold height rows of bytesPerRow.
    return pixels.data && pixels.width > 0 && pixels.height > 0 &&
           pixels.bytesPerRow >= static_cast<size_t>(pixels.width) * 4;
}

cv::Mat wrap(const Pixels8888& pixels) {
    return cv::Mat(pixels.height, pixels.width, CV_8UC4, pixels.data, pixels.bytesPerRow);
}

/// Resamples into `destination` (whose size is the target): area averaging when shrinking, done
/// by whole factors first (OpenCV's fast path) and finished bilinearly; bilinear when enlarging.
void resample(const cv::Mat& source, cv::Mat& destination, cv::Size size) {
    // Example: 4000×3000 to 1000×1000 gives min(4, 3) = 3, an area reduction to 1333×1000, then
    // bilinear to 1000×1000.
    const int factor = std::min(source.cols / size.width, source.rows / size.height);
    if (factor >= 2) {
        cv::Mat reduced;
        cv::resize(source, reduced, cv::Size(source.cols / factor, source.rows / factor), 0, 0, cv::INTER_AREA);
        // When the whole factor already reaches the size (4000×3000 to 1000×750, factor 4), the
        // second pass only copies.
        cv::resize(reduced, destination, size, 0, 0, reduced.size() == size ? cv::INTER_NEAREST : cv::INTER_LINEAR);
        return;
    }
    // A mixed case, narrower but taller, counts as enlarging and is resampled bilinearly.
    const bool shrinking = size.width <= source.cols && size.height <= source.rows;
    cv::resize(source, destination, size, 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
}

}  // namespace

int scale8888(const Pixels8888& source, const Pixels8888& destination) {
    if (!isValid(source) || !isValid(destination)) return MediaError::kInvalidParameter;
    cv::Mat out = wrap(destination);
    // out already has the target size and type, so resize writes into the caller's memory instead
    // of allocating.
    resample(wrap(source), out, out.size());
    return MediaError::kNoError;
}

int rotate8888(const Pixels8888& source, const Pixels8888& destination, uint8_t rotationConstant) {
    if (!isValid(source) || !isValid(destination) || rotationConstant > 3) return MediaError::kInvalidParameter;
    // Odd quarter turns swap width and height, so the destination must be the transposed size.
    const bool swaps = rotationConstant % 2 == 1;
    if (destination.width != (swaps ? source.height : source.width) ||
        destination.height != (swaps ? source.width : source.height)) {
        return MediaError::kInvalidParameter;
    }
    cv::Mat out = wrap(destination);
    switch (rotationConstant) {
        // Any constant from 0 to 3 not named above turns clockwise.
        case Rotation::k0Degrees: wrap(source).copyTo(out); break;
        case Rotation::k90DegreesCounterClockwise: cv::rotate(wrap(source), out, cv::ROTATE_90_COUNTERCLOCKWISE); break;
        case Rotation::k180Degrees: cv::rotate(wrap(source), out, cv::ROTATE_180); break;
        default: cv::rotate(wrap(source), out, cv::ROTATE_90_CLOCKWISE); break;
    }
    return MediaError::kNoError;
}

KAVRI_AVX2_CLONES void argbToRGBA(const uint8_t* source, uint8_t* destination, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t pixel;
        // memcpy loads the four bytes without alignment or aliasing trouble; it compiles to one
        // load.
        std::memcpy(&pixel, source + i * 4, 4);
        // Little-endian: A, R, G, B is A | R << 8 | G << 16 | B << 24; dropping A to the top byte
        // gives R, G, B, A.
        pixel = (pixel >> 8) | (pixel << 24);
        std::memcpy(destination + i * 4, &pixel, 4);
    }
}

KAVRI_AVX2_CLONES void argbToBGRA(uint8_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, pixels + i * 4, 4);
        // Reversing the four bytes turns A, R, G, B into B, G, R, A.
        pixel = __builtin_bswap32(pixel);
        std::memcpy(pixels + i * 4, &pixel, 4);
    }
}

namespace Drawing {

namespace {
int pixelCount(double points, double scale) {
    // 10.4 points at scale 2 are 20.8 and round to 21 pixels.
    return static_cast<int>(std::lround(points * scale));
}
}  // namespace

BitmapPtr rotated(const Bitmap& source, double degrees) {
    if (!std::isfinite(degrees)) return nullptr;
    const double radians = degrees / 180.0 * 3.141592653589793;
    const double w = source.pixelWidth(), h = source.pixelHeight();
    const double c = std::cos(radians), s = std::sin(radians);
    // The bounding box of the turned picture, rounded as the layout system would round a frame.
    const int outWidth = std::max(1, static_cast<int>(std::lround(std::abs(w * c) + std::abs(h * s))));
    const int outHeight = std::max(1, static_cast<int>(std::lround(std::abs(w * s) + std::abs(h * c))));
    // Maps source pixels to destination pixels: about the source centre, then to the output centre.
    cv::Mat transform = (cv::Mat_<double>(2, 3) << c, -s, outWidth / 2.0 - (c * w / 2.0 - s * h / 2.0), s, c,
                         outHeight / 2.0 - (s * w / 2.0 + c * h / 2.0));
    cv::Mat out;
    // rgba() widens grayscale, so the corners outside the turned picture become transparent black.
    cv::warpAffine(source.rgba(), out, transform, cv::Size(outWidth, outHeight), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   cv::Scalar(0, 0, 0, 0));
    return Bitmap::make(out, source.scale());
}

BitmapPtr resized(const Bitmap& source, double width, double height, double scale) {
    if (!std::isfinite(width) || !std::isfinite(height) || !(scale > 0)) return nullptr;
    const int outWidth = pixelCount(width, scale), outHeight = pixelCount(height, scale);
    if (outWidth < 1 || outHeight < 1) return nullptr;
    cv::Mat out;
    // resample works on the pixels as stored, so a grayscale bitmap stays grayscale.
    resample(source.pixels(), out, cv::Size(outWidth, outHeight));
    return Bitmap::make(out, scale);
}

BitmapPtr drawnAt(const Bitmap& source, double originX, double originY, double width, double height, double scale) {
    if (!std::isfinite(originX) || !std::isfinite(originY) || !std::isfinite(width) || !std::isfinite(height) ||
        !(scale > 0)) {
        return nullptr;
    }
    const int outWidth = pixelCount(width, scale), outHeight = pixelCount(height, scale);
    if (outWidth < 1 || outHeight < 1) return nullptr;
    cv::Mat src = source.rgba();
    // Source pixels per destination pixel differ when the scales differ.
    const double factor = scale / source.scale();
    if (factor != 1.0) cv::resize(src, src, cv::Size(), factor, factor, cv::INTER_LINEAR);
    cv::Mat out(outHeight, outWidth, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    const cv::Rect target(static_cast<int>(std::lround(originX * scale)),
                          static_cast<int>(std::lround(originY * scale)), src.cols, src.rows);
    // The intersection clips what lies off the canvas; it is empty when the picture lies wholly
    // outside.
    const cv::Rect visible = target & cv::Rect(0, 0, outWidth, outHeight);
    if (!visible.empty()) {
        // Subtracting target's corner moves the visible rectangle into the source's coordinates.
        cv::Mat part = src(visible - target.tl());
        // Opaque context: composite over black.
        std::vector<cv::Mat> channels;
        cv::split(part, channels);
        cv::Mat alpha;
        channels[3].convertTo(alpha, CV_32F, 1.0 / 255);
        cv::Mat region = out(visible);
        for (int c = 0; c < 3; ++c) {
            cv::Mat value;
            channels[static_cast<size_t>(c)].convertTo(value, CV_32F);
            // Multiplying by alpha composites over black: red 200 at alpha 128 gives 200 × 0.502 ≈
            // 100.
            value = value.mul(alpha);
            // Conversion back to 8 bits rounds and saturates each value.
            value.convertTo(channels[static_cast<size_t>(c)], CV_8U);
        }
        channels[3].setTo(255);
        // region already has this size and type, so merge writes into the canvas rather than into
        // new memory.
        cv::merge(channels, region);
    }
    return Bitmap::make(out, scale);
}

}  // namespace Drawing

}  // namespace kavri::platform
