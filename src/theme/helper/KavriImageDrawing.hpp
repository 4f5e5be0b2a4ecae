#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/Geometry.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/Image.hpp"

namespace kavri {

/// Draws a new image, the way the platform's image renderer does: a transparent bitmap of
/// `size` points at `scale` pixels per point, drawn in point coordinates.
struct KavriImageDrawing {
    static std::shared_ptr<platform::Image> draw(platform::Size size, double scale,
                                                 const std::function<void(platform::GraphicsContext&)>& drawing);
};

}  // namespace kavri
