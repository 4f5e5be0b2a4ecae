/*
 * Checks pixel type and scale before making the shared, immutable Bitmap, and widens grayscale to
 * RGBA on request.
 */
#include "platform/media/Bitmap.hpp"

#include <cmath>
#include <opencv2/imgproc.hpp>

namespace kavri::platform {

std::shared_ptr<const Bitmap> Bitmap::make(cv::Mat pixels, double scale) {
    if (pixels.empty() || (pixels.type() != CV_8UC1 && pixels.type() != CV_8UC4)) return nullptr;
    // !(scale > 0) also refuses NaN, which fails every comparison; isfinite then refuses infinity.
    if (!(scale > 0) || !std::isfinite(scale)) return nullptr;
    // A view such as a region of interest is cloned so that the bitmap's rows lie back to back.
    if (!pixels.isContinuous()) pixels = pixels.clone();
    return std::shared_ptr<const Bitmap>(new Bitmap(std::move(pixels), scale));
}

cv::Mat Bitmap::rgba() const {
    // For RGBA the header is returned, sharing the pixel data rather than copying it.
    if (!isGrayscale()) return pixels_;
    cv::Mat converted;
    cv::cvtColor(pixels_, converted, cv::COLOR_GRAY2RGBA);
    return converted;
}

}  // namespace kavri::platform
