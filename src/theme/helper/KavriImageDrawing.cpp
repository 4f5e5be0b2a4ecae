/*
 * Renders a caller's drawing into a new transparent ARGB32 bitmap sized in pixels, with the cairo
 * context scaled so the drawing works in points.
 */
#include "theme/helper/KavriImageDrawing.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/ImageSurface.hpp"

namespace kavri {

std::shared_ptr<platform::Image> KavriImageDrawing::draw(
    platform::Size size, double scale, const std::function<void(platform::GraphicsContext&)>& drawing) {
    // The pixel size rounds up and is at least 1, so a 10.3 × 0 point size at scale 2 gives 21 × 1
    // pixels.
    const int width = std::max(1, static_cast<int>(std::ceil(size.width * scale)));
    const int height = std::max(1, static_cast<int>(std::ceil(size.height * scale)));
    cairo_surface_t* surface = platform::createImageSurface(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    platform::GraphicsContext context(cr);
    drawing(context);
    // The context is destroyed and the surface flushed before the image takes the surface, so
    // every drawn stroke is in its pixels.
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return std::make_shared<platform::Image>(surface, scale);
}

}  // namespace kavri
