#pragma once

#include <memory>
#include <optional>

#include "platform/ui/BezierPath.hpp"
#include "platform/ui/View.hpp"

namespace kavri {

/// A full-screen mask that darkens everything but a transparent hole, `maskRect`. Subclasses
/// give the hole its shape (maskShape); the base draws nothing.
///
/// The mask is drawn as paths on every draw, straight into the view's context, from the current
/// bounds and hole: no full-screen bitmap is kept or built, so a mask's first showing costs what
/// any later one does, and a hole moved or resized after the first draw shows where it now is.
/// Changing isHighlighted or the hole does not redraw by itself: callers ask with
/// setNeedsDisplay(). Main queue only.
class KavriBaseMaskView : public platform::View {
public:
    using platform::View::View;

    /// The outside of the hole: black at alpha 0.7.
    static constexpr platform::Color maskColor = platform::Color::rgba(0, 0, 0, 0.7);
    /// The hole's outline in the highlighted mask.
    static constexpr platform::Color highlightedStrokeColor = platform::Color::rgba(0, 1, 1);

    /// Selects the highlighted mask (the hole outlined in cyan).
    bool isHighlighted = false;

    /// The hole, in the view's coordinates; the zero rectangle in the base.
    virtual platform::Rect maskRect() const { return {}; }

    /// Adds `view` over the hole, centred horizontally; the right and bottom margins are signed
    /// like trailing and bottom constants (negative values shrink the view).
    virtual void addViewAtMaskShape(const std::shared_ptr<platform::View>& view, double marginLeft, double marginTop,
                                    double marginRight, double marginBottom);
    /// Adds `view` at `frame` (in the mask view's coordinates) by constraints.
    virtual void addView(const std::shared_ptr<platform::View>& view, const platform::Rect& frame);

    /// Fills the bounds outside the hole, after outlining the hole when the mask has an outline.
    void draw(platform::GraphicsContext& context, const platform::Rect& rect) override;

protected:
    /// What a mask is drawn from: the hole's path, the colour outside it and the hole's outline.
    struct MaskShape {
        platform::BezierPath hole;
        platform::Color fillColor = maskColor;
        double strokeWidth = 0;
        std::optional<platform::Color> strokeColor;
    };

    /// The mask for the current bounds, the hole outlined in `strokeColor` when one is given; none
    /// in the base, which therefore draws nothing.
    virtual std::optional<MaskShape> maskShape(const std::optional<platform::Color>& strokeColor) const;

    /// Pins `view` over `hole`, as addViewAtMaskShape describes.
    void addViewAtRect(const std::shared_ptr<platform::View>& view, const platform::Rect& hole, double marginLeft,
                       double marginTop, double marginRight, double marginBottom);
};

}  // namespace kavri
