#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.hpp"

typedef struct _cairo cairo_t;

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

    /// Draws `view` (positioned by its frame) into `cr`, which is in its superview's coordinates.
    static void drawView(cairo_t* cr, View& view);

private:
    static void drawLayer(cairo_t* cr, const Layer& layer);
};

}  // namespace kavri::platform
