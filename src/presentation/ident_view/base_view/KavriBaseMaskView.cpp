/*
 * Draws a dimming mask over the whole view with a clear hole, which can be outlined, and positions
 * subviews relative to that hole. draw asks chooseMashImage for the image. That method keeps one
 * cache for the normal state and one for the highlighted state, and rebuilds a cache when size,
 * hole or screen scale change. The image comes from createMaskImage, which returns none in this
 * class; drawMaskImage is the helper that renders the hole and its outline.
 */
#include "presentation/ident_view/base_view/KavriBaseMaskView.hpp"

#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/Screen.hpp"
#include "presentation/helper/KavriImageDrawing.hpp"

namespace kavri {

// The base version returns no image, so draw paints only the plain view.
std::shared_ptr<platform::Image> KavriBaseMaskView::createMaskImage(const std::optional<platform::Color>&) {
    return nullptr;
}

std::shared_ptr<platform::Image> KavriBaseMaskView::drawMaskImage(
    const platform::BezierPath& hole, double strokeWidth, const std::optional<platform::Color>& strokeColor) const {
    const auto bounds = this->bounds();
    return KavriImageDrawing::draw(
        bounds.size, platform::Screen::main().scale(), [&](platform::GraphicsContext& context) {
            if (strokeColor) {
                // The fill below darkens the outer half of the outline.
                context.setStrokeColor(*strokeColor);
                context.setLineWidth(strokeWidth);
                context.stroke(hole);
            }
            // With the even-odd rule, the union of the bounds rectangle and the hole fills
            // everything except the hole, because points inside the hole are crossed twice.
            auto outside = platform::BezierPath::rect({0, 0, bounds.width(), bounds.height()});
            outside.append(hole);
            outside.usesEvenOddFillRule = true;
            context.setFillColor(maskColor);
            context.fill(outside);
        });
}

std::shared_ptr<platform::Image> KavriBaseMaskView::chooseMashImage() {
    // A reference to the current state's cache, so that the refresh below updates it in place.
    auto& cache = isHighlighted ? hightlightedMaskImage_ : defaultMaskImage_;
    const auto size = bounds().size;
    const auto hole = maskRect();
    const double scale = platform::Screen::main().scale();
    // The image is rebuilt only when it is missing or when size, hole or scale differ from the
    // stored ones. For example, rotating from 390×844 to 844×390 rebuilds it.
    if (!cache.image || cache.size != size || cache.hole != hole || cache.scale != scale) {
        // The highlighted state passes highlightedStrokeColor so that the hole gets an outline;
        // the normal state passes none.
        cache.image = createMaskImage(isHighlighted ? std::optional(highlightedStrokeColor) : std::nullopt);
        cache.size = size;
        cache.hole = hole;
        cache.scale = scale;
    }
    return cache.image;
}

void KavriBaseMaskView::draw(platform::GraphicsContext& context, const platform::Rect& rect) {
    platform::View::draw(context, rect);
    const auto image = chooseMashImage();
    // A missing image, or one with zero pixels, leaves only the base view's drawing.
    if (!image || image->pixelWidth() == 0 || image->pixelHeight() == 0) return;
    context.drawImage(*image, {0, 0, bounds().width(), bounds().height()});
}

void KavriBaseMaskView::addViewAtRect(const std::shared_ptr<platform::View>& view, const platform::Rect& hole,
                                      double marginLeft, double marginTop, double marginRight, double marginBottom) {
    view->translatesAutoresizingMaskIntoConstraints = false;
    addSubview(view);
    // The view is centred on this view's horizontal centre, not on the hole's. Example: a 200×300
    // hole at y 100 with margins left 10, top 20, right 30, bottom 40 gives top 120, width 220 and
    // height 320.
    platform::LayoutConstraint::activate({view->topAnchor().constraint(topAnchor(), hole.minY() + marginTop),
                                          view->centerXAnchor().constraint(centerXAnchor()),
                                          view->widthAnchor().constraint(hole.width() + (marginRight - marginLeft)),
                                          view->heightAnchor().constraint(hole.height() + (marginBottom - marginTop))});
}

void KavriBaseMaskView::addViewAtMaskShape(const std::shared_ptr<platform::View>& view, double marginLeft,
                                           double marginTop, double marginRight, double marginBottom) {
    // Reads maskRect once, so later changes to the hole do not move views that were already added.
    addViewAtRect(view, maskRect(), marginLeft, marginTop, marginRight, marginBottom);
}

void KavriBaseMaskView::addView(const std::shared_ptr<platform::View>& view, const platform::Rect& frame) {
    view->translatesAutoresizingMaskIntoConstraints = false;
    addSubview(view);
    // The constants are fixed from frame, so the view keeps this position and size when the bounds
    // change later.
    platform::LayoutConstraint::activate({view->topAnchor().constraint(topAnchor(), frame.minY()),
                                          view->leadingAnchor().constraint(leadingAnchor(), frame.minX()),
                                          view->widthAnchor().constraint(frame.width()),
                                          view->heightAnchor().constraint(frame.height())});
}

}  // namespace kavri
