#pragma once

#include "platform/media/Bitmap.hpp"

namespace kavri {

/// The bitmap turned by `degrees` (clockwise for positive angles) into the bounding box of the
/// turned picture; a quarter turn swaps width and height. Nothing for a non-finite angle.
platform::BitmapPtr rotated(const platform::BitmapPtr& source, double degrees);

/// The bitmap scaled by `factor` at scale 1; the source itself when the size would not change.
/// Nothing for a factor that gives less than one pixel or is not finite.
platform::BitmapPtr resized(const platform::BitmapPtr& source, float factor);

}  // namespace kavri
