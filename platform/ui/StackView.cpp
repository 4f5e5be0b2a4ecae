/*
 * Arranges a stack's arranged views itself. Insertions keep each view unique in arranged_ and make
 * it a subview. visible() drops hidden views, and naturalSize gives each view's size, falling back
 * to its frame on any axis without an intrinsic metric. intrinsicContentSize sums those sizes and
 * the spacing along the axis and takes the largest across it. layoutSubviews turns the same sizes,
 * the bounds and the distribution into frames.
 */
#include "platform/ui/StackView.hpp"

#include <algorithm>

namespace kavri::platform {

StackView::StackView(const Rect& frame) : View(frame) {}

StackView::StackView(const std::vector<std::shared_ptr<View>>& arranged) : View(Rect{}) {
    for (auto& v : arranged) addArrangedSubview(v);
}

void StackView::addArrangedSubview(const std::shared_ptr<View>& view) {
    insertArrangedSubview(view, arranged_.size());
}

void StackView::insertArrangedSubview(const std::shared_ptr<View>& view, size_t index) {
    if (!view) return;
    // Erasing first means re-adding a view moves it instead of duplicating it; the index is
    // clamped to the size after the erase, so an index past the end appends.
    std::erase(arranged_, view);
    arranged_.insert(arranged_.begin() + static_cast<std::ptrdiff_t>(std::min(index, arranged_.size())), view);
    // The stack places its arranged views itself.
    view->translatesAutoresizingMaskIntoConstraints = true;
    // With no autoresizing mask, a change to the stack's size does not shift the view away from
    // the frame the stack gives it.
    view->autoresizingMask = autoresizingNone;
    // The view is added only when it is not already a subview, so moving it within the stack does
    // not detach it.
    if (view->superview().get() != this) addSubview(view);
    contentChanged();
}

void StackView::removeArrangedSubview(const std::shared_ptr<View>& view) {
    // The view is dropped only from the arranged list; it stays a subview.
    std::erase(arranged_, view);
    contentChanged();
}

std::vector<View*> StackView::visible() const {
    std::vector<View*> shown;
    for (auto& v : arranged_) {
        if (!v->isHidden()) shown.push_back(v.get());
    }
    return shown;
}

Size StackView::naturalSize(const View& view) {
    Size intrinsic = view.intrinsicContentSize();
    // Each axis falls back independently: a view with an intrinsic width but none for height uses
    // its current frame height.
    return {intrinsic.width == kNoIntrinsicMetric ? view.frame().width() : intrinsic.width,
            intrinsic.height == kNoIntrinsicMetric ? view.frame().height() : intrinsic.height};
}

Size StackView::intrinsicContentSize() const {
    auto shown = visible();
    double along = 0, across = 0;
    for (View* v : shown) {
        Size s = naturalSize(*v);
        along += axis == LayoutAxis::horizontal ? s.width : s.height;
        across = std::max(across, axis == LayoutAxis::horizontal ? s.height : s.width);
    }
    // Spacing goes only between shown views, so 3 views add 2 gaps and 1 view adds none.
    if (shown.size() > 1) along += spacing * static_cast<double>(shown.size() - 1);
    return axis == LayoutAxis::horizontal ? Size{along, across} : Size{across, along};
}

void StackView::layoutSubviews() {
    auto shown = visible();
    // Returning on an empty list also keeps shown.size() - 1 from wrapping around below.
    if (shown.empty()) return;
    bool horizontal = axis == LayoutAxis::horizontal;
    Rect b = bounds();
    double length = horizontal ? b.width() : b.height();
    double thickness = horizontal ? b.height() : b.width();
    double gaps = spacing * static_cast<double>(shown.size() - 1);
    std::vector<double> sizes;
    double natural = 0;
    for (View* v : shown) {
        Size s = naturalSize(*v);
        sizes.push_back(horizontal ? s.width : s.height);
        natural += sizes.back();
    }
    double gap = spacing;
    if (distribution == StackDistribution::fillEqually) {
        // fillEqually: with length 300, spacing 10 and 3 views, gaps are 20 and each view gets
        // (300 - 20) / 3 ≈ 93.3, never less than 0.
        std::fill(sizes.begin(), sizes.end(), std::max(0.0, (length - gaps) / static_cast<double>(shown.size())));
    } else if (distribution == StackDistribution::equalSpacing && shown.size() > 1) {
        // equalSpacing: with length 300, natural sizes totalling 240 and 3 views, the gap is 60 /
        // 2 = 30, but never less than spacing; views keep their natural sizes.
        gap = std::max(spacing, (length - natural) / static_cast<double>(shown.size() - 1));
    } else {
        // fill, and equalSpacing with a single view: the last view takes the leftover room,
        // growing or shrinking but not below 0. With length 300, natural 240 and gaps 20, it grows
        // by 40.
        sizes.back() = std::max(0.0, sizes.back() + length - gaps - natural);
    }
    double position = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        Size s = naturalSize(*shown[i]);
        // A view's own cross size is capped at the stack's thickness, so aligned views never
        // overflow across the axis.
        double natAcross = std::min(thickness, horizontal ? s.height : s.width);
        double across = alignment == StackAlignment::fill ? thickness : natAcross;
        // leading and fill both start at 0; center splits the spare thickness, and trailing puts
        // all of it before the view.
        double offset = alignment == StackAlignment::center     ? (thickness - across) / 2
                        : alignment == StackAlignment::trailing ? thickness - across
                                                                : 0;
        shown[i]->setFrame(horizontal ? Rect{position, offset, sizes[i], across}
                                      : Rect{offset, position, across, sizes[i]});
        // Positions use the gap chosen above, which differs from spacing only under equalSpacing.
        position += sizes[i] + gap;
    }
}

}  // namespace kavri::platform
