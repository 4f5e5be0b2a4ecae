#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.hpp"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace kavri::platform {

class View;
class Layer;

/// Draws a view tree with Cairo: for each visible view, its layer (background, rounded corners,
/// sublayers such as shapes and gradients, border), its draw() content and its subviews, with
/// alpha, transforms, clipping and layer masks applied. Text, images, progress bars and
/// animation frames are the views' own draw() content.
class Renderer {
public:
    /// Lays the tree out if it asked for layout, then draws `view` and its subviews into a new
    /// image of the view's size at `scale` pixels per point, on a transparent background.
    static std::shared_ptr<Image> render(View& view, double scale);
    static bool writePng(View& view, double scale, const std::string& path);
    /// The same drawing into an existing ARGB32 image surface of that size (a window's pixels),
    /// cleared to transparent first, so that it holds exactly what render() would give.
    static void renderInto(View& view, double scale, cairo_surface_t* surface);

    /// Draws `view` (positioned by its frame) into `cr`, which is in its superview's coordinates.
    static void drawView(cairo_t* cr, View& view);

private:
    /// Draws `view` at `scale` with its top-left corner at the surface's origin.
    static void drawScaled(View& view, double scale, cairo_surface_t* surface);
    static void drawLayer(cairo_t* cr, const Layer& layer);
};

}  // namespace kavri::platform
