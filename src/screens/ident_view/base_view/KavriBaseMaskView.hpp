#pragma once

#include <memory>
#include <optional>

#include "platform/ui/BezierPath.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/View.hpp"

namespace kavri {

class SharedMaskImages;

/// A full-screen mask that darkens everything but a transparent hole, `maskRect`. Subclasses
/// give the hole its shape (createMaskImage); the base draws nothing.
///
/// The mask image is a full-screen bitmap, built on the first draw in each highlight state and
/// then only blitted. It is built again when the view's size, the hole or the screen scale has
/// changed since, so a hole moved or resized after the first draw shows where it now is.
/// Mask views share their images by geometry (size, scale, hole, outline): the capture screens
/// build a new mask view on every showing, and the shared image spares each switch drawing a
/// full-screen bitmap; they go when the last mask view does. Changing isHighlighted or the hole
/// does not redraw by itself: callers ask with setNeedsDisplay(). Main queue only.
class KavriBaseMaskView : public platform::View {
public:
    using platform::View::View;

    /// The outside of the hole: black at alpha 0.7.
    static constexpr platform::Color maskColor = platform::Color::rgba(0, 0, 0, 0.7);
    /// The hole's outline in the highlighted mask image.
    static constexpr platform::Color highlightedStrokeColor = platform::Color::rgba(0, 1, 1);

    /// Selects the highlighted mask image (the hole outlined in cyan).
    bool isHighlighted = false;

    /// The hole, in the view's coordinates; the zero rectangle in the base.
    virtual platform::Rect maskRect() const { return {}; }
    /// The mask image for the current bounds, the hole outlined in `strokeColor` when one is given;
    /// none in the base.
    virtual std::shared_ptr<platform::Image> createMaskImage(const std::optional<platform::Color>& strokeColor);

    /// Adds `view` over the hole, centred horizontally; the right and bottom margins are signed
    /// like trailing and bottom constants (negative values shrink the view).
    virtual void addViewAtMaskShape(const std::shared_ptr<platform::View>& view, double marginLeft, double marginTop,
                                    double marginRight, double marginBottom);
    /// Adds `view` at `frame` (in the mask view's coordinates) by constraints.
    virtual void addView(const std::shared_ptr<platform::View>& view, const platform::Rect& frame);

    void draw(platform::GraphicsContext& context, const platform::Rect& rect) override;

    /// How many mask images all mask views together have drawn so far; an image shared from an
    /// earlier view with the same geometry does not count.
    static int maskImagesDrawn();

protected:
    /// Pins `view` over `hole`, as addViewAtMaskShape describes.
    void addViewAtRect(const std::shared_ptr<platform::View>& view, const platform::Rect& hole, double marginLeft,
                       double marginTop, double marginRight, double marginBottom);
    /// Fills the view's bounds with `fillColor` outside `hole`, after outlining the hole in
    /// `strokeColor` when one is given; the image of an equal geometry when one is kept.
    std::shared_ptr<platform::Image> drawMaskImage(const platform::BezierPath& hole, double strokeWidth,
                                                   const std::optional<platform::Color>& strokeColor,
                                                   const platform::Color& fillColor = maskColor) const;

private:
    /// A cached mask image and the geometry it was built for.
    struct CachedMask {
        std::shared_ptr<platform::Image> image;
        platform::Size size;
        platform::Rect hole;
        double scale = 0;
    };
    std::shared_ptr<platform::Image> chooseMashImage();

    static std::shared_ptr<SharedMaskImages> joinSharedImages();

    CachedMask hightlightedMaskImage_;
    CachedMask defaultMaskImage_;
    std::shared_ptr<SharedMaskImages> sharedImages_ = joinSharedImages();
};

}  // namespace kavri
