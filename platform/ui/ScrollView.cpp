/*
 * Moves the viewport by rewriting the bounds origin. Every offset change, from code or from a
 * drag, goes through setContentOffset, which tells the animator, then runs didScroll and finally
 * the delegate. scrollBy clamps a drag to the range the insets and content size allow.
 * scrollRectToVisible picks the smallest offset change that shows a rect, and scrollToShow applies
 * it for a view inside the nearest enclosing scroll view.
 */
#include "platform/ui/ScrollView.hpp"

#include <algorithm>

namespace kavri::platform {

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    // Clipping hides content that lies outside the viewport.
    setClipsToBounds(true);
}

void ScrollView::setContentSize(Size size) {
    contentSize_ = size;
    setNeedsLayout();
}

void ScrollView::setContentOffset(Point offset, bool) {
    // An unchanged offset returns early, so neither didScroll nor the delegate fire for a no-op;
    // the animated flag is ignored.
    if (offset == contentOffset()) return;
    Animator::shared().noteChange(*this);
    setBounds({offset, bounds().size});
    didScroll();
    if (auto d = delegate.lock()) d->scrollViewDidScroll(*this);
}

void ScrollView::scrollBy(double dx, double dy) {
    if (!isScrollEnabled) return;
    Rect b = bounds();
    // The floor at the negative inset keeps std::clamp's low bound at or below its high bound. For
    // content 300 wide in a 375-wide view with no insets, 300 - 375 = -75, max gives 0, and x
    // stays pinned at 0.
    double maxX = std::max(-contentInset.left, contentSize_.width + contentInset.right - b.width());
    double maxY = std::max(-contentInset.top, contentSize_.height + contentInset.bottom - b.height());
    setContentOffset(
        {std::clamp(b.x() + dx, -contentInset.left, maxX), std::clamp(b.y() + dy, -contentInset.top, maxY)});
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Rect b = bounds();
    Point offset = b.origin;
    if (rect.maxY() > b.maxY()) offset.y = rect.maxY() - b.height();
    // The top check runs after the bottom check and overrides it, so a rect taller than the
    // viewport ends up with its top in view.
    if (rect.minY() < offset.y) offset.y = rect.minY();
    if (rect.maxX() > b.maxX()) offset.x = rect.maxX() - b.width();
    if (rect.minX() < offset.x) offset.x = rect.minX();
    setContentOffset(offset, animated);
}

void ScrollView::scrollToShow(View& view) {
    for (auto up = view.superview(); up; up = up->superview()) {
        if (auto* scroll = dynamic_cast<ScrollView*>(up.get())) {
            // Layout runs first so the frame is current before it is converted into the scroll
            // view's content coordinates.
            view.layoutIfNeeded();
            scroll->scrollRectToVisible(view.convertRect(view.bounds(), scroll), false);
            return;
        }
    }
}

}  // namespace kavri::platform
