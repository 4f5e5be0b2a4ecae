#pragma once

#include <vector>

#include "platform/ui/Layer.hpp"

namespace kavri::platform {

/// A linear gradient over the layer's bounds. Points are in unit coordinates of the bounds
/// ((0,0) top left, (1,1) bottom right); without locations the colours are spread evenly.
class GradientLayer : public Layer {
public:
    std::vector<Color> colors;
    std::vector<double> locations;
    Point startPoint{0.5, 0};
    Point endPoint{0.5, 1};

    void drawContent(cairo_t* cr) const override;
};

}  // namespace kavri::platform
