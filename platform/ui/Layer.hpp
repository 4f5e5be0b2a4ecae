#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Geometry.hpp"
#include "platform/ui/BezierPath.hpp"
#include "platform/ui/Color.hpp"

typedef struct _cairo cairo_t;

namespace kavri::platform {

/// A drawing layer: a rectangle with a background, rounded corners, a border, an opacity, its
/// own sublayers and an optional mask. Every view has one that follows its bounds; further
/// layers (shapes, gradients) are added as sublayers. The renderer draws them; subclasses paint
/// their content in drawContent().
class Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer() = default;
    virtual ~Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    /// Position and size in the superlayer's coordinates (for a view's own layer: its bounds).
    Rect frame;
    std::optional<Color> backgroundColor;
    double cornerRadius = 0;
    /// Which corners cornerRadius rounds.
    uint8_t maskedCorners = allCorners;
    double borderWidth = 0;
    Color borderColor = Color::black();
    double opacity = 1;
    bool isHidden = false;
    /// Clips sublayers (and, for a view's layer, subviews) to the rounded bounds.
    bool masksToBounds = false;
    /// Only the alpha of the mask's content (in this layer's coordinates) shows this layer.
    std::shared_ptr<Layer> mask;

    Rect bounds() const { return {0, 0, frame.width(), frame.height()}; }

    void addSublayer(const std::shared_ptr<Layer>& layer);
    void insertSublayer(const std::shared_ptr<Layer>& layer, size_t index);
    void removeFromSuperlayer();
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }

    /// Interrupts the running view animations of this layer's view: their completions report
    /// finished = false.
    void removeAllAnimations();

    /// Paints what the layer shows besides its background and border, in its own coordinates.
    virtual void drawContent(cairo_t*) const {}

    /// Set for a view's own layer; identifies the animations that removeAllAnimations() ends.
    const void* owningView = nullptr;

private:
    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::weak_ptr<Layer> superlayer_;
};

}  // namespace kavri::platform
