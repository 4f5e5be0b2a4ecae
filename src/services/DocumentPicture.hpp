#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Geometry.hpp"
#include "platform/media/Bitmap.hpp"

namespace kavri {

/// What the document step services share when they turn a frame into a picture for the server:
/// the size rule for scaled pictures, the encoding and the wording of the log line that reports
/// a sent picture.
struct DocumentPicture {
    /// A frame of `width` x `height` pixels scaled to `side` pixels wide, keeping its aspect
    /// ratio: the height is trunc(side / width x height) in single precision, so 1080 x 1920 at
    /// 352 gives 352 x 625. Landscape frames follow the same rule, so the width is always the
    /// target side and both axes share one scale (later steps map corners by the width ratio
    /// alone). Nothing for an empty frame or a picture that would have no rows.
    static std::optional<platform::Size> targetSize(int width, int height, float side);

    /// JPEG bytes of the picture at `quality` (0 to 1); empty when encoding fails, in which case
    /// the request still goes out, with empty image data.
    static std::vector<uint8_t> jpeg(const platform::BitmapPtr& picture, double quality);

    /// A number as a floating-point value prints by default: the shortest text that reads back
    /// the same, with ".0" for whole numbers ("540.0", "0.87").
    static std::string decimalText(double value);

    /// "Sending image <kilobytes> KB (<width> x <height>)", kilobytes as bytes / 1024 truncated.
    static std::string sendingLine(size_t byteCount, const std::string& width, const std::string& height);
};

}  // namespace kavri
