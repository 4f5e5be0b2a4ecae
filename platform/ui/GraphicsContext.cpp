/*
 * Draws into a Cairo context with a fill colour, stroke colour and line width held on this object
 * and set on the context again at each call, so callers set them once. Each path call starts an
 * empty Cairo path and adds the BezierPath to it.
 */
#include "platform/ui/GraphicsContext.hpp"

#include <cairo.h>

namespace kavri::platform {

void GraphicsContext::fill(const BezierPath& path) {
    // Dropping any path left on the context means only this path is filled.
    cairo_new_path(cr_);
    path.addTo(cr_);
    cairo_set_fill_rule(cr_, path.usesEvenOddFillRule ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_set_source_rgba(cr_, fill_.red, fill_.green, fill_.blue, fill_.alpha);
    cairo_fill(cr_);
}

void GraphicsContext::stroke(const BezierPath& path) {
    cairo_new_path(cr_);
    path.addTo(cr_);
    cairo_set_line_width(cr_, lineWidth_);
    cairo_set_source_rgba(cr_, stroke_.red, stroke_.green, stroke_.blue, stroke_.alpha);
    cairo_stroke(cr_);
}

void GraphicsContext::clearRect(const Rect& rect) {
    cairo_save(cr_);
    // The clear operator erases to transparent instead of painting; save and restore keep it from
    // reaching later drawing.
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect, const std::optional<Color>& tint) {
    if (rect.isEmpty() || image.pixelWidth() <= 0 || image.pixelHeight() <= 0) return;
    cairo_save(cr_);
    cairo_translate(cr_, rect.x(), rect.y());
    // Maps pixel space onto the rectangle: a 200x100 pixel image in a 50x50 rect gets factors 0.25
    // and 0.5.
    cairo_scale(cr_, rect.width() / image.pixelWidth(), rect.height() / image.pixelHeight());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.surface());
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // A tint paints its colour through the image's alpha as a mask, unless the image is marked
    // alwaysOriginal.
    bool templated = tint && image.renderingMode() != ImageRenderingMode::alwaysOriginal;
    if (templated) {
        cairo_set_source_rgba(cr_, tint->red, tint->green, tint->blue, tint->alpha);
        cairo_mask(cr_, pattern);
    } else {
        cairo_set_source(cr_, pattern);
        cairo_paint(cr_);
    }
    cairo_pattern_destroy(pattern);
    cairo_restore(cr_);
}

void GraphicsContext::drawText(const AttributedString& text, const TextStyle& style, const Rect& rect) {
    TextLayout layout(text, style, rect.width());
    layout.draw(cr_, rect.origin);
}

void GraphicsContext::save() {
    cairo_save(cr_);
}
void GraphicsContext::restore() {
    cairo_restore(cr_);
}

// The clip lasts until a matching restore(), so callers save() first.
void GraphicsContext::clip(const BezierPath& path) {
    cairo_new_path(cr_);
    path.addTo(cr_);
    cairo_set_fill_rule(cr_, path.usesEvenOddFillRule ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr_);
}

}  // namespace kavri::platform
