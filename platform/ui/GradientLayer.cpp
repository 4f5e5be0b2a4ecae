/*
 * Fills the layer's bounds with a Cairo linear gradient, mapping the unit start and end points
 * onto the frame size and adding one colour stop per colour.
 */
#include "platform/ui/GradientLayer.hpp"

#include <cairo.h>

namespace kavri::platform {

void GradientLayer::drawContent(cairo_t* cr) const {
    if (colors.empty()) return;
    double w = frame.width(), h = frame.height();
    cairo_pattern_t* pattern =
        cairo_pattern_create_linear(startPoint.x * w, startPoint.y * h, endPoint.x * w, endPoint.y * h);
    for (size_t i = 0; i < colors.size(); ++i) {
        // A colour without a location is spread evenly: three colours and no locations give
        // offsets 0, 0.5 and 1, and a lone colour sits at 0.
        double offset = i < locations.size() ? locations[i]
                        : colors.size() == 1 ? 0
                                             : static_cast<double>(i) / static_cast<double>(colors.size() - 1);
        const Color& c = colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, offset, c.red, c.green, c.blue, c.alpha);
    }
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
}

}  // namespace kavri::platform
