#pragma once

#include <memory>
#include <opencv2/core.hpp>

#include "platform/media/Bitmap.hpp"
#include "platform/media/PixelBuffer.hpp"

namespace kavri::platform {

/// Conversions between camera pixel buffers, OpenCV matrices and bitmaps, for the camera layer
/// and for rendering frames. Y'CbCr buffers are read and written with BT.709 in their own range
/// ('420f' full range, '420v' video range).
namespace FrameConversion {
/// A new pixel buffer of `format` ('420f', '420v' or a 32-bit RGB format) holding the 8-bit
/// BGR picture; nullptr for another format or an empty picture.
std::shared_ptr<PixelBuffer> pixelBufferFromBGR(const cv::Mat& bgr, OSType format);
/// Writes the 8-bit BGR picture into `buffer` in the buffer's format ('420f', '420v' or a 32-bit
/// RGB format); false, and the buffer untouched, when the sizes differ or the picture is not
/// 8-bit BGR.
bool intoPixelBuffer(const cv::Mat& bgr, PixelBuffer& buffer);
/// The buffer as an RGBA bitmap (scale 1); nullptr for an unsupported format.
BitmapPtr colourBitmap(const PixelBuffer& buffer);
/// The buffer as opaque 8-bit B, G, R, A pixels (Cairo's 32-bit ARGB on a little-endian machine)
/// in `bgra`, which keeps its memory when it already has the buffer's size: a display converts
/// frame after frame without taking fresh pages each time. False for an unsupported format.
bool intoBGRA(const PixelBuffer& buffer, cv::Mat& bgra);
/// The luminance plane of a Y'CbCr buffer as a grayscale bitmap (a copy); nullptr when the
/// buffer is not planar.
BitmapPtr luminanceBitmap(const PixelBuffer& buffer);
}  // namespace FrameConversion

}  // namespace kavri::platform
