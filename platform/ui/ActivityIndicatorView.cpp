/*
 * A progress indicator that starts hidden and ignores touches; startAnimating shows it and asks
 * for a redraw, while stopAnimating clears the flag, hides the view when hidesWhenStopped is set,
 * and redraws. draw strokes eight spokes around the centre of the given rectangle.
 */
#include "platform/ui/ActivityIndicatorView.hpp"

#include <cmath>

#include "platform/ui/GraphicsContext.hpp"

namespace kavri::platform {

ActivityIndicatorView::ActivityIndicatorView(const Rect& frame) : View(frame) {
    isUserInteractionEnabled = false;
    isAccessibilityElement = true;
    accessibilityTraits = traitUpdatesFrequently;
    setHidden(true);
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
    setNeedsDisplay();
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped) setHidden(true);
    setNeedsDisplay();
}

void ActivityIndicatorView::draw(GraphicsContext& context, const Rect& rect) {
    constexpr int kSpokes = 8;
    double r = std::min(rect.width(), rect.height()) / 2;
    context.setLineWidth(r / 4);
    for (int i = 0; i < kSpokes; ++i) {
        double angle = 2 * M_PI * i / kSpokes;
        // Spoke i takes 0.3 + 0.7·i/8 of the colour's alpha, so spoke 0 draws at 30% and spoke 7
        // at about 91%.
        context.setStrokeColor(color.withAlphaComponent(color.alpha * (0.3 + 0.7 * i / kSpokes)));
        BezierPath spoke;
        // Spokes run outward from 45% to 90% of r. For example, a 40-point square gives r 20, so
        // each spoke spans 9 to 18 points from the centre with a line width of 5.
        spoke.moveTo({rect.midX() + std::cos(angle) * r * 0.45, rect.midY() + std::sin(angle) * r * 0.45});
        spoke.lineTo({rect.midX() + std::cos(angle) * r * 0.9, rect.midY() + std::sin(angle) * r * 0.9});
        context.stroke(spoke);
    }
}

}  // namespace kavri::platform
