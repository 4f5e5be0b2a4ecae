/*
 * Draws view trees and free layers with Cairo. Each view is moved to its frame's centre,
 * transformed about that point, then moved to its top-left corner. composeLayer then paints the
 * background, the clipped content and the border, with groups for opacity and masks. A view's
 * content draws in bounds coordinates, in this order: its sublayers, its draw(), then its
 * subviews. render() makes a new surface of the bounds' size at scale, renderInto() clears an
 * existing one, and both draw through drawScaled().
 */
#include "platform/ui/Renderer.hpp"

#include <cairo.h>

#include <cmath>
#include <functional>

#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/ImageSurface.hpp"
#include "platform/ui/View.hpp"

namespace kavri::platform {
namespace {

BezierPath outline(const Layer& layer, double inset = 0) {
    Rect b = layer.bounds();
    // The radius shrinks with the inset, so the border's centreline follows the corner: a radius
    // of 8 with a border of 2 gives an inset of 1 and a radius of 7; a result at or below 0 gives
    // a plain rectangle.
    Rect r{inset, inset, b.width() - 2 * inset, b.height() - 2 * inset};
    double radius = std::max(0.0, layer.cornerRadius - inset);
    return radius > 0 ? BezierPath::roundedRect(r, layer.maskedCorners, {radius, radius}) : BezierPath::rect(r);
}

/// The layer drawing shared by views and free layers: opacity and mask grouping around the
/// background, clipped content, and the border on top. `content` draws in layer coordinates.
void composeLayer(cairo_t* cr, const Layer& layer, double alpha, const std::function<void()>& content,
                  const std::function<void(cairo_t*, const Layer&)>& drawMaskLayer) {
    // Parent alpha times layer opacity; at zero, or when the layer is hidden, nothing draws,
    // sublayers included.
    double opacity = alpha * layer.opacity;
    if (opacity <= 0 || layer.isHidden) return;
    // Only partial opacity needs a group, so overlapping content fades as one image rather than
    // piece by piece.
    bool grouped = opacity < 1;
    if (grouped) cairo_push_group(cr);
    // The mask group sits inside the opacity group, so the masked result is what gets faded.
    if (layer.mask) cairo_push_group(cr);

    if (layer.backgroundColor && !layer.backgroundColor->isClear()) {
        const Color& c = *layer.backgroundColor;
        cairo_new_path(cr);
        outline(layer).addTo(cr);
        cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
        cairo_fill(cr);
    }
    // Save and restore keep the clip and any translation made by content away from the border
    // below.
    cairo_save(cr);
    if (layer.masksToBounds) {
        cairo_new_path(cr);
        outline(layer).addTo(cr);
        cairo_clip(cr);
    }
    layer.drawContent(cr);
    content();
    cairo_restore(cr);
    // The border strokes after the content, so it lies on top, and the half-width inset keeps the
    // stroke inside the bounds.
    if (layer.borderWidth > 0 && !layer.borderColor.isClear()) {
        const Color& c = layer.borderColor;
        cairo_new_path(cr);
        outline(layer, layer.borderWidth / 2).addTo(cr);
        cairo_set_line_width(cr, layer.borderWidth);
        cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
        cairo_stroke(cr);
    }

    if (layer.mask) {
        // The drawn content is popped, and the mask layer is drawn into its own group; cairo_mask
        // then keeps the content where the mask's alpha is set.
        cairo_pattern_t* drawn = cairo_pop_group(cr);
        cairo_push_group(cr);
        drawMaskLayer(cr, *layer.mask);
        cairo_pattern_t* mask = cairo_pop_group(cr);
        cairo_set_source(cr, drawn);
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
        cairo_pattern_destroy(drawn);
    }
    if (grouped) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, opacity);
    }
}

}  // namespace

void Renderer::drawLayer(cairo_t* cr, const Layer& layer) {
    cairo_save(cr);
    // A free layer is placed only by its frame's origin.
    cairo_translate(cr, layer.frame.x(), layer.frame.y());
    composeLayer(
        cr, layer, 1,
        [&] {
            // Sublayers draw inside content, so masksToBounds clips them.
            for (auto& sub : layer.sublayers()) drawLayer(cr, *sub);
        },
        drawLayer);
    cairo_restore(cr);
}

void Renderer::drawView(cairo_t* cr, View& view) {
    // A hidden or fully transparent view skips its whole subtree.
    if (view.isHidden() || view.alpha() <= 0) return;
    Rect f = view.frame();
    cairo_save(cr);
    // The frame (10, 20, 100, 40) translates to (60, 40), applies the transform there, then moves
    // back by (50, 20), so transforms turn about the centre.
    cairo_translate(cr, f.midX(), f.midY());
    AffineTransform t = view.transform();
    if (!t.isIdentity()) {
        cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
        cairo_transform(cr, &m);
    }
    cairo_translate(cr, -f.width() / 2, -f.height() / 2);
    const Layer& layer = *view.layer();
    composeLayer(
        cr, layer, view.alpha(),
        [&] {
            Point origin = view.bounds().origin;
            // A bounds origin of (0, 30) draws the content 30 points higher, as a scroll offset
            // does.
            cairo_translate(cr, -origin.x, -origin.y);
            for (auto& sub : layer.sublayers()) drawLayer(cr, *sub);
            GraphicsContext context(cr);
            // The view's own drawing is saved and restored, so state it leaves behind does not
            // reach its subviews.
            cairo_save(cr);
            view.draw(context, view.bounds());
            cairo_restore(cr);
            // auto copies the list, so a draw() that changes subviews does not disturb this loop.
            auto subviews = view.subviews();
            for (auto& sub : subviews) drawView(cr, *sub);
        },
        drawLayer);
    cairo_restore(cr);
}

void Renderer::drawScaled(View& view, double scale, cairo_surface_t* surface) {
    // Layout runs first, so the frame read below is current.
    view.layoutIfNeeded();
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    // The view itself sits at the image's origin, whatever its frame in its superview.
    Rect f = view.frame();
    // Undoing the frame origin makes drawView's own translation land at (0, 0).
    cairo_translate(cr, -f.x(), -f.y());
    drawView(cr, view);
    cairo_destroy(cr);
    // Flushing completes the pixels before anyone reads the surface.
    cairo_surface_flush(surface);
}

std::shared_ptr<Image> Renderer::render(View& view, double scale) {
    view.layoutIfNeeded();
    Size size = view.bounds().size;
    // Sizes round to whole pixels with a minimum of 1: 100.4 points at scale 2 gives 201, and a
    // zero-sized view gives 1.
    int w = std::max(1, static_cast<int>(std::lround(size.width * scale)));
    int h = std::max(1, static_cast<int>(std::lround(size.height * scale)));
    cairo_surface_t* surface = createImageSurface(CAIRO_FORMAT_ARGB32, w, h);  // cleared
    drawScaled(view, scale, surface);
    return std::make_shared<Image>(surface, scale);
}

void Renderer::renderInto(View& view, double scale, cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    // Painting with the CLEAR operator sets every pixel to transparent.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    drawScaled(view, scale, surface);
}

bool Renderer::writePng(View& view, double scale, const std::string& path) {
    auto image = render(view, scale);
    // False when no image was made or the write failed.
    return image && image->writePng(path);
}

}  // namespace kavri::platform
