#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Image.hpp"

namespace kavri::platform {

/// The frames of a GIF, each composed onto the full canvas (disposal modes and transparency
/// applied), with each frame's display time in seconds.
struct GifFrames {
    std::vector<std::shared_ptr<Image>> frames;
    std::vector<double> delays;
    /// Each frame's delay as its graphic control block states it, in seconds and unclamped;
    /// none for a frame without such a block.
    std::vector<std::optional<double>> statedDelays;
    double totalDuration() const;
    /// The frames as one animated image over the total duration.
    std::shared_ptr<Image> animatedImage() const;
};

/// Decodes GIF files with giflib. Damaged or hostile input gives none (or the frames that
/// decoded before the damage), never a crash; canvases with a side beyond kMaxSide or an area
/// beyond kMaxPixels are refused (a 117-byte file can declare 65,321 x 250 pixels, wider than
/// any drawing surface), and decoding stops once the frames hold kMaxTotalPixels (a small file
/// of many frames would otherwise expand to gigabytes).
class GifDecoder {
public:
    static constexpr int kMaxSide = 8192;
    static constexpr size_t kMaxPixels = 4096 * 4096;
    static constexpr size_t kMaxTotalPixels = 64 * 1024 * 1024;
    /// Frame times shorter than this are shown for kDefaultDelay, as common viewers do.
    static constexpr double kMinimumDelay = 0.02;
    static constexpr double kDefaultDelay = 0.1;

    static std::optional<GifFrames> decode(const std::vector<uint8_t>& data, double scale = 1);
    static std::optional<GifFrames> decodeFile(const std::string& path, double scale = 1);
    /// The first frame alone, as decode() gives it: what a still picture of the GIF shows.
    /// Decoding stops there, so it holds one canvas however many frames follow.
    static std::shared_ptr<Image> decodeFirstFrame(const std::vector<uint8_t>& data, double scale = 1);

private:
    /// Decodes up to `maxFrames` frames (and no more than kMaxTotalPixels hold).
    static std::optional<GifFrames> decodeFrames(const std::vector<uint8_t>& data, double scale, size_t maxFrames);
};

}  // namespace kavri::platform
