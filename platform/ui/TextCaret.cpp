/*
 * Drives a caret's blink with a repeating timer that flips its shown state and asks its view to
 * redraw, and draws it as a thin bar. It also computes the scroll offset that keeps a span in
 * sight. Restart and stop each need the view that draws the caret.
 */
#include "platform/ui/TextCaret.hpp"

#include <algorithm>

#include "platform/dispatch/Timer.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/View.hpp"

namespace kavri::platform {

TextCaret::~TextCaret() {
    if (timer_) timer_->invalidate();
}

void TextCaret::restart(View& view) {
    if (timer_) timer_->invalidate();
    shown_ = true;
    view.setNeedsDisplay();
    // The caret lives inside its view: while the view lives, so does the caret.
    std::weak_ptr<View> weak = view.weak_from_this();
    timer_ = Timer::scheduledTimer(kBlinkPhase, true, [this, weak](Timer& timer) {
        auto owner = weak.lock();
        if (!owner) {
            timer.invalidate();
            return;
        }
        shown_ = !shown_;
        owner->setNeedsDisplay();
    });
}

void TextCaret::stop(View& view) {
    if (timer_) timer_->invalidate();
    timer_.reset();
    shown_ = false;
    view.setNeedsDisplay();
}

double TextCaret::offsetShowing(double offset, double from, double to, double visible, double length) {
    // Example: offset 0, span [150, 152], window 100, content 300. 152 > 100 moves the offset to
    // 52, 150 is not before 52, and the clamp to [0, 200] keeps 52.
    if (to > offset + visible) offset = to - visible;
    if (from < offset) offset = from;
    return std::clamp(offset, 0.0, std::max(0.0, length - visible));
}

void TextCaret::draw(GraphicsContext& context, const Rect& line, Point origin, double maxX, const Color& color) const {
    if (!shown_) return;
    context.setFillColor(color);
    // The bar's x is capped at maxX - kWidth so its right edge never passes maxX.
    context.fillRect({std::min(origin.x + line.x(), maxX - kWidth), origin.y + line.y(), kWidth, line.height()});
}

}  // namespace kavri::platform
