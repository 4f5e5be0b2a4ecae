#pragma once

#include <vector>

#include "platform/ui/Layer.hpp"

namespace kavri::platform {

/// A layer that fills and strokes a path, in its own coordinates. As a mask it lets through
/// what its path fills: an even-odd path of a rectangle with an inner rectangle is a frame
/// with a hole.
class ShapeLayer : public Layer {
public:
    BezierPath path;
    std::optional<Color> fillColor = Color::black();
    bool evenOddFillRule = false;
    std::optional<Color> strokeColor;
    double lineWidth = 1;
    std::vector<double> lineDashPattern;
    /// Fraction of the path's length to stroke, 0...1 (a progress ring).
    double strokeEnd = 1;

    void drawContent(cairo_t* cr) const override;
};

}  // namespace kavri::platform
