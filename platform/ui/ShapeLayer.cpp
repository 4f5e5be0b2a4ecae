/*
 * Draws a ShapeLayer's path into a cairo context: it fills the whole path, then trims it to
 * strokeEnd when that is below 1, and strokes it. All of this sits inside a cairo save/restore, so
 * line width, dash, fill rule and source never leak to later drawing. The trimming works on a
 * flattened copy of the path in two passes: the first measures the total length, and the second
 * rebuilds the path up to the requested fraction of it.
 */
#include "platform/ui/ShapeLayer.hpp"

#include <cairo.h>

#include <cmath>

namespace kavri::platform {
namespace {

/// Replaces the current path by its first `fraction` of length (flattened to lines).
void trimPath(cairo_t* cr, double fraction) {
    // Flattening turns curves into line segments, so only move, line and close need handling, and
    // each segment's length is a straight hypot.
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    double total = 0;
    double lastX = 0, lastY = 0, startX = 0, startY = 0;
    for (int pass = 0; pass < 2; ++pass) {
        // The budget is fixed at the start of each pass; in pass 0 it is unused, and in pass 1 it
        // is fraction times the length pass 0 measured.
        double budget = fraction * total;
        double walked = 0;
        // The live path is cleared only for the rebuild; the flat copy still holds the original
        // segments to walk.
        if (pass == 1) cairo_new_path(cr);
        for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
            const cairo_path_data_t* d = &flat->data[i];
            double x = lastX, y = lastY;
            switch (d->header.type) {
                case CAIRO_PATH_MOVE_TO:
                    x = startX = d[1].point.x;
                    y = startY = d[1].point.y;
                    if (pass == 1) cairo_move_to(cr, x, y);
                    break;
                case CAIRO_PATH_LINE_TO:
                case CAIRO_PATH_CLOSE_PATH: {
                    // A close is treated as a straight line back to the start of the current
                    // subpath, so it counts toward the length.
                    x = d->header.type == CAIRO_PATH_LINE_TO ? d[1].point.x : startX;
                    y = d->header.type == CAIRO_PATH_LINE_TO ? d[1].point.y : startY;
                    double length = std::hypot(x - lastX, y - lastY);
                    if (pass == 0) {
                        total += length;
                    } else if (walked + length <= budget) {
                        cairo_line_to(cr, x, y);
                    } else if (walked < budget && length > 0) {
                        // The boundary segment is cut part-way. With budget 15, walked 10 and
                        // length 10, t is 0.5 and the line ends at the segment's midpoint; later
                        // segments add nothing because walked already exceeds the budget. The
                        // length > 0 test avoids dividing by zero.
                        double t = (budget - walked) / length;
                        cairo_line_to(cr, lastX + (x - lastX) * t, lastY + (y - lastY) * t);
                    }
                    walked += length;
                    break;
                }
                case CAIRO_PATH_CURVE_TO: break;  // a flattened path has none
            }
            lastX = x;
            lastY = y;
        }
    }
    cairo_path_destroy(flat);
}

}  // namespace

void ShapeLayer::drawContent(cairo_t* cr) const {
    if (path.isEmpty()) return;
    cairo_save(cr);
    cairo_new_path(cr);
    path.addTo(cr);
    if (fillColor && !fillColor->isClear()) {
        cairo_set_fill_rule(
            cr, evenOddFillRule || path.usesEvenOddFillRule ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_set_source_rgba(cr, fillColor->red, fillColor->green, fillColor->blue, fillColor->alpha);
        // The preserve variant keeps the path so the stroke below can use it.
        cairo_fill_preserve(cr);
    }
    if (strokeColor && !strokeColor->isClear() && lineWidth > 0 && strokeEnd > 0) {
        // Trimming happens after the fill, so a partial stroke still sits over a fully filled
        // shape.
        if (strokeEnd < 1) trimPath(cr, strokeEnd);
        cairo_set_line_width(cr, lineWidth);
        if (!lineDashPattern.empty()) {
            cairo_set_dash(cr, lineDashPattern.data(), static_cast<int>(lineDashPattern.size()), 0);
        }
        cairo_set_source_rgba(cr, strokeColor->red, strokeColor->green, strokeColor->blue, strokeColor->alpha);
        cairo_stroke_preserve(cr);
    }
    // Cairo's save/restore does not cover the current path, so it is cleared explicitly to leave
    // nothing behind in the context.
    cairo_new_path(cr);
    cairo_restore(cr);
}

}  // namespace kavri::platform
