/*
 * Stores a clamped progress value and draws the track and fill as rounded rectangles whose corner
 * radius is half the height.
 */
#include "platform/ui/ProgressView.hpp"

#include <cmath>

#include "platform/ui/GraphicsContext.hpp"

namespace kavri::platform {

ProgressView::ProgressView(const Rect& frame) : View(frame) {
    isAccessibilityElement = true;
    // Tells accessibility that the value changes often.
    accessibilityTraits = traitUpdatesFrequently;
}

void ProgressView::setProgress(double progress, bool) {
    // 1.4 becomes 1 and -0.2 becomes 0. The animated flag is not used.
    progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    Animator::shared().noteChange(*this);
    setNeedsDisplay();
}

void ProgressView::draw(GraphicsContext& context, const Rect& rect) {
    double radius = rect.height() / 2;
    context.setFillColor(trackTintColor);
    context.fill(BezierPath::roundedRect(rect, radius));
    if (progress_ <= 0) return;
    context.setFillColor(progressTintColor.value_or(tintColor()));
    // The fill width scales with progress: a 200-point bar at 0.25 fills 50 points.
    context.fill(BezierPath::roundedRect({rect.x(), rect.y(), rect.width() * progress_, rect.height()}, radius));
}

}  // namespace kavri::platform
