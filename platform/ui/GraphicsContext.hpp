#pragma once

#include <memory>

#include "platform/foundation/Geometry.hpp"
#include "platform/ui/AttributedString.hpp"
#include "platform/ui/BezierPath.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/TextLayout.hpp"

typedef struct _cairo cairo_t;

namespace kavri::platform {

/// What a view's draw() hook draws with: a Cairo context in the view's bounds coordinates
/// (points; the renderer's scale is already applied).
class GraphicsContext {
public:
    explicit GraphicsContext(cairo_t* cr) : cr_(cr) {}

    void setFillColor(const Color& color) { fill_ = color; }
    void setStrokeColor(const Color& color) { stroke_ = color; }
    void setLineWidth(double width) { lineWidth_ = width; }

    void fill(const BezierPath& path);
    void stroke(const BezierPath& path);
    void fillRect(const Rect& rect) { fill(BezierPath::rect(rect)); }
    /// Makes `rect` fully transparent (punches a hole into what was drawn).
    void clearRect(const Rect& rect);
    /// Draws an image scaled into `rect`; a template image (or `tint`) draws its alpha in the tint.
    void drawImage(const Image& image, const Rect& rect, const std::optional<Color>& tint = std::nullopt);
    /// Draws text with its top left at `rect`'s origin, wrapped to `rect`'s width.
    void drawText(const AttributedString& text, const TextStyle& style, const Rect& rect);

    void save();
    void restore();
    void clip(const BezierPath& path);

    cairo_t* cairo() const { return cr_; }

private:
    cairo_t* cr_;
    Color fill_ = Color::black();
    Color stroke_ = Color::black();
    double lineWidth_ = 1;
};

}  // namespace kavri::platform
