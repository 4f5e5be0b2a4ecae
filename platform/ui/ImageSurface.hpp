#pragma once

#include <cairo.h>

namespace kavri::platform {

/// A cleared Cairo image surface of the given format and size, as cairo_image_surface_create
/// makes it, except that a large one takes pages of its own (PageAllocator), which go back to the
/// system when the surface is destroyed, instead of settling in the C library's arenas. Small
/// surfaces come from Cairo's own allocation. Like Cairo's, an impossible size or a failed
/// allocation gives an error surface; the caller destroys the surface either way.
cairo_surface_t* createImageSurface(cairo_format_t format, int width, int height);

}  // namespace kavri::platform
