#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/media/Bitmap.hpp"

namespace kavri::platform {

/// A view of 8-bit, 4-channel pixels in memory (any channel order; the routines keep it).
struct Pixels8888 {
    uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    size_t bytesPerRow = 0;
};

/// Quarter-turn rotation constants: the number of quarter turns counter-clockwise.
namespace Rotation {
constexpr uint8_t k0Degrees = 0;
constexpr uint8_t k90DegreesCounterClockwise = 1;  // 270 clockwise
constexpr uint8_t k180Degrees = 2;
constexpr uint8_t k270DegreesCounterClockwise = 3;  // 90 clockwise
}  // namespace Rotation

/// Resamples `source` into `destination` (area averaging when shrinking, by whole factors first
/// and then bilinearly; bilinear when enlarging). Returns a MediaError code.
int scale8888(const Pixels8888& source, const Pixels8888& destination);

/// Rotates `source` by a quarter-turn constant into `destination`, whose size must be the rotated
/// size. Returns a MediaError code.
int rotate8888(const Pixels8888& source, const Pixels8888& destination, uint8_t rotationConstant);

/// Reorders `count` packed pixels from bytes A, R, G, B to R, G, B, A (may not overlap).
void argbToRGBA(const uint8_t* source, uint8_t* destination, size_t count);
/// Reverses the bytes of `count` packed pixels in place: A, R, G, B becomes B, G, R, A.
void argbToBGRA(uint8_t* pixels, size_t count);

/// Drawing operations on bitmaps, as a drawing context of the result's size would do them.
namespace Drawing {
/// The bitmap turned by `degrees` (clockwise for positive angles, y pointing down) into the
/// axis-aligned bounding box of the turned picture; uncovered pixels are transparent.
BitmapPtr rotated(const Bitmap& source, double degrees);
/// The bitmap drawn into `width` × `height` points at `scale`; nothing for a size below one pixel.
BitmapPtr resized(const Bitmap& source, double width, double height, double scale = 1.0);
/// An opaque `width` × `height`-point context at `scale` with the source drawn with its top-left
/// corner at (`originX`, `originY`) points; the parts the source does not cover are black.
/// Nothing when the size is below one pixel or a value is not finite.
BitmapPtr drawnAt(const Bitmap& source, double originX, double originY, double width, double height,
                  double scale = 1.0);
}  // namespace Drawing

}  // namespace kavri::platform
