/*
 * Draws the darkened mask around the hole a subclass describes, and pins other views over the hole
 * or at given frames by constraints. Each draw asks maskShape for the current hole, strokes its
 * outline when one is given, and fills everything outside it.
 */
#include "screens/ident_view/base_view/KavriBaseMaskView.hpp"

#include "platform/ui/GraphicsContext.hpp"

namespace kavri {

std::optional<KavriBaseMaskView::MaskShape> KavriBaseMaskView::maskShape(const std::optional<platform::Color>&) const {
    // No shape means draw stops after the plain view drawing.
    return std::nullopt;
}

void KavriBaseMaskView::draw(platform::GraphicsContext& context, const platform::Rect& rect) {
    platform::View::draw(context, rect);
    // Only the highlighted mask asks for an outline; otherwise the subclass gets no colour and
    // draws none.
    const auto shape = maskShape(isHighlighted ? std::optional(highlightedStrokeColor) : std::nullopt);
    if (!shape) return;
    if (shape->strokeColor) {
        // The fill below darkens the outer half of the outline.
        context.setStrokeColor(*shape->strokeColor);
        context.setLineWidth(shape->strokeWidth);
        context.stroke(shape->hole);
    }
    // The bounds rectangle plus the hole, filled by the even-odd rule, covers each point inside
    // the hole twice and so leaves it clear.
    auto outside = platform::BezierPath::rect({0, 0, bounds().width(), bounds().height()});
    outside.append(shape->hole);
    outside.usesEvenOddFillRule = true;
    context.setFillColor(shape->fillColor);
    context.fill(outside);
}

void KavriBaseMaskView::addViewAtRect(const std::shared_ptr<platform::View>& view, const platform::Rect& hole,
                                      double marginLeft, double marginTop, double marginRight, double marginBottom) {
    view->translatesAutoresizingMaskIntoConstraints = false;
    addSubview(view);
    // Margins left 8, top 8, right -8 and bottom -8 over a hole 300 wide and 200 high at y 100
    // give top 108, width 284 and height 184. The view therefore ends at 292, 8 points above the
    // hole's bottom.
    platform::LayoutConstraint::activate({view->topAnchor().constraint(topAnchor(), hole.minY() + marginTop),
                                          view->centerXAnchor().constraint(centerXAnchor()),
                                          view->widthAnchor().constraint(hole.width() + (marginRight - marginLeft)),
                                          view->heightAnchor().constraint(hole.height() + (marginBottom - marginTop))});
}

void KavriBaseMaskView::addViewAtMaskShape(const std::shared_ptr<platform::View>& view, double marginLeft,
                                           double marginTop, double marginRight, double marginBottom) {
    addViewAtRect(view, maskRect(), marginLeft, marginTop, marginRight, marginBottom);
}

void KavriBaseMaskView::addView(const std::shared_ptr<platform::View>& view, const platform::Rect& frame) {
    view->translatesAutoresizingMaskIntoConstraints = false;
    addSubview(view);
    platform::LayoutConstraint::activate({view->topAnchor().constraint(topAnchor(), frame.minY()),
                                          view->leadingAnchor().constraint(leadingAnchor(), frame.minX()),
                                          view->widthAnchor().constraint(frame.width()),
                                          view->heightAnchor().constraint(frame.height())});
}

}  // namespace kavri
