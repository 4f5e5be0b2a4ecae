#pragma once

#include <memory>
#include <opencv2/core.hpp>

#include "platform/foundation/Geometry.hpp"

namespace kavri::platform {

/// A decoded, displayable and encodable image: 8-bit grayscale or 8-bit RGBA (straight alpha,
/// bytes R, G, B, A) pixels with a scale, after the platform's image type. Its size in points is
/// its pixel size divided by its scale.
///
/// Bitmaps are immutable once made and shared by std::shared_ptr; identity (the same object) is
/// what "the same image" means.
class Bitmap {
public:
    /// Takes `pixels` (CV_8UC1 or CV_8UC4 in R, G, B, A order; copied when not continuous);
    /// nullptr for another type, an empty matrix or a scale that is not positive.
    static std::shared_ptr<const Bitmap> make(cv::Mat pixels, double scale = 1.0);

    int pixelWidth() const { return pixels_.cols; }
    int pixelHeight() const { return pixels_.rows; }
    double scale() const { return scale_; }
    /// Size in points.
    Size size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }
    bool isGrayscale() const { return pixels_.channels() == 1; }
    /// The pixels; read-only by contract.
    const cv::Mat& pixels() const { return pixels_; }
    /// The pixels as RGBA (a copy for a grayscale bitmap, the pixels themselves otherwise).
    cv::Mat rgba() const;

private:
    Bitmap(cv::Mat pixels, double scale) : pixels_(std::move(pixels)), scale_(scale) {}
    cv::Mat pixels_;
    double scale_;
};

using BitmapPtr = std::shared_ptr<const Bitmap>;

}  // namespace kavri::platform
