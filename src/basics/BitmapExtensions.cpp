/*
 * Thin null-tolerant wrappers that turn or scale a shared bitmap through the platform drawing
 * operations.
 */
#include "basics/BitmapExtensions.hpp"

#include "platform/media/ImageOps.hpp"

namespace kavri {

platform::BitmapPtr rotated(const platform::BitmapPtr& source, double degrees) {
    return source ? platform::Drawing::rotated(*source, degrees) : nullptr;
}

platform::BitmapPtr resized(const platform::BitmapPtr& source, float factor) {
    if (!source) return nullptr;
    const double width = source->size().width * static_cast<double>(factor);
    const double height = source->size().height * static_cast<double>(factor);
    // A factor of 1 returns the same shared bitmap, not a copy; 200×100 at 0.5 asks for 100×50.
    if (width == source->size().width && height == source->size().height) return source;
    return platform::Drawing::resized(*source, width, height, 1.0);
}

}  // namespace kavri
