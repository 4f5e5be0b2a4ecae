/*
 * Helpers the document services use in turn: targetSize picks the scaled size, jpeg encodes the
 * scaled bitmap, and the two text helpers word the log line.
 */
#include "services/DocumentPicture.hpp"

#include <charconv>
#include <cmath>

#include "platform/media/Jpeg.hpp"

namespace kavri {

std::optional<platform::Size> DocumentPicture::targetSize(int width, int height, float side) {
    if (width <= 0 || height <= 0) return std::nullopt;
    // Divides before multiplying, in float. For example, 1920 x 1080 at 540 gives 0.28125 x 1080 =
    // 303.75, which truncates to 303 rows.
    const float scaledHeight = std::trunc(side / static_cast<float>(width) * static_cast<float>(height));
    if (scaledHeight < 1.0f) return std::nullopt;
    return platform::Size{side, scaledHeight};
}

std::vector<uint8_t> DocumentPicture::jpeg(const platform::BitmapPtr& picture, double quality) {
    if (!picture) return {};
    return platform::Jpeg::encode(*picture, quality);
}

std::string DocumentPicture::decimalText(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return "nan";
    std::string text(buffer, end);
    // A whole finite number prints without a point ("540"), so ".0" is added. Infinity and NaN are
    // left as printed.
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string DocumentPicture::sendingLine(size_t byteCount, const std::string& width, const std::string& height) {
    return "Sending image " + std::to_string(byteCount / 1024) + " KB (" + width + " x " + height + ")";
}

}  // namespace kavri
