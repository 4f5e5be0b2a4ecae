#pragma once

#include <cstdint>
#include <vector>

#include "platform/media/Bitmap.hpp"

namespace kavri::platform {

/// JPEG encoding and decoding of bitmaps.
namespace Jpeg {
/// Baseline JPEG of the bitmap at `quality` 0.0 to 1.0 (clamped), 4:2:0 for colour bitmaps and
/// one component for grayscale ones; alpha is dropped. Empty on failure.
std::vector<uint8_t> encode(const Bitmap& bitmap, double quality);
/// The most pixels decode() allocates for by default.
constexpr int64_t kMaxDecodedPixels = 100'000'000;
/// The decoded RGBA bitmap at scale 1; nullptr for data that is not a readable JPEG or whose
/// header states more than `maxPixels` pixels (refused before anything is allocated).
BitmapPtr decode(const uint8_t* data, size_t size, int64_t maxPixels = kMaxDecodedPixels);
inline BitmapPtr decode(const std::vector<uint8_t>& data, int64_t maxPixels = kMaxDecodedPixels) {
    return decode(data.data(), data.size(), maxPixels);
}
}  // namespace Jpeg

}  // namespace kavri::platform
