/*
 * Holds a boolean on/off state and draws it as a rounded track with a round thumb. A tap inside
 * flips the state, updates the selected accessibility trait, redraws and sends valueChanged; a
 * disabled switch ignores taps.
 */
#include "platform/ui/Switch.hpp"

#include "platform/ui/GraphicsContext.hpp"

namespace kavri::platform {

Switch::Switch(const Rect& frame) : Control(frame) {
    isAccessibilityElement = true;
    accessibilityTraits = traitButton;
}

void Switch::setOn(bool on, bool) {
    on_ = on;
    // The selected trait mirrors the state, so accessibility reports on and off.
    setAccessibilityTrait(traitSelected, on);
    setNeedsDisplay();
}

void Switch::handleTap(bool inside) {
    if (!isEnabled()) return;
    // Base tap handling runs even when the touch ended outside; only an inside tap flips the
    // value.
    Control::handleTap(inside);
    if (!inside) return;
    // The value changes before the actions are sent, so targets read the new state.
    setOn(!on_);
    sendActions(valueChanged);
}

void Switch::draw(GraphicsContext& context, const Rect& rect) {
    double radius = rect.height() / 2;
    context.setFillColor(on_ ? onTintColor.value_or(Color::rgba(0.2, 0.78, 0.35)) : Color::white(0.9));
    context.fill(BezierPath::roundedRect(rect, radius));
    // The thumb is inset 2 points on every side. At height 31 its diameter is 27 and, when on, it
    // starts 29 points left of maxX.
    double inset = 2, d = rect.height() - 2 * inset;
    double x = on_ ? rect.maxX() - inset - d : rect.minX() + inset;
    context.setFillColor(thumbTintColor);
    context.fill(BezierPath::oval({x, rect.y() + inset, d, d}));
}

}  // namespace kavri::platform
