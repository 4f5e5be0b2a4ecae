#include "platform/ui/Touch.hpp"

#include <cmath>

#include "platform/ui/Control.hpp"
#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/TableView.hpp"
#include "platform/ui/TextView.hpp"

namespace kavri::platform {
namespace {

/// The nearest scroll view at or above `view` that the user may scroll.
std::shared_ptr<ScrollView> scrollViewAbove(const std::shared_ptr<View>& view) {
    for (auto v = view; v; v = v->superview()) {
        auto scroll = std::dynamic_pointer_cast<ScrollView>(v);
        if (scroll && scroll->isScrollEnabled) return scroll;
    }
    return nullptr;
}

/// A tap at `point` (root coordinates) on `hit` and its ancestors: the first that answers takes it.
/// The finger lifted within the slop of where it landed on `hit`, so a control sees it lift inside.
bool tap(View& root, const std::shared_ptr<View>& hit, Point point) {
    for (auto v = hit; v; v = v->superview()) {
        if (auto* control = dynamic_cast<Control*>(v.get())) {
            // A disabled control takes the touch and does nothing with it.
            if (!control->isEnabled()) return false;
            control->handleTapAt(root.convertPoint(point, control));
            return true;
        }
        if (auto* textView = dynamic_cast<TextView*>(v.get())) {
            textView->tapAt(root.convertPoint(point, textView));
            return true;
        }
        // The view sees the touch begin, then its recognisers see the tap; either answers it.
        const bool answered = v->touchesBegan(point);
        for (auto& recognizer : v->gestureRecognizers()) {
            auto* tapRecognizer = dynamic_cast<TapGestureRecognizer*>(recognizer.get());
            if (tapRecognizer && tapRecognizer->handleTaps(point, tapRecognizer->numberOfTapsRequired)) return true;
        }
        if (answered) return true;
        if (auto* cell = dynamic_cast<TableViewCell*>(v.get())) {
            auto table = std::dynamic_pointer_cast<TableView>(cell->superview());
            if (!table) continue;
            if (auto ip = table->indexPathForCell(*cell)) {
                table->tapRow(*ip);
                return true;
            }
        }
    }
    return false;
}

}  // namespace

Touch::Touch(View& root, Point point) : root_(root.shared_from_this()), landed_(point), last_(point) {
    root.layoutIfNeeded();
    touched_ = root.hitTest(point);
}

void Touch::move(Point point) {
    const Point from = last_;
    last_ = point;
    if (!dragging_) {
        if (std::hypot(point.x - landed_.x, point.y - landed_.y) <= kSlop) return;
        dragging_ = scrollViewAbove(touched_.lock());
        if (!dragging_) return;
        // The content follows the finger from where it landed, not from where the drag was seen.
        dragging_->scrollBy(landed_.x - point.x, landed_.y - point.y);
        return;
    }
    dragging_->scrollBy(from.x - point.x, from.y - point.y);
}

bool Touch::release(Point point) {
    move(point);
    if (dragging_) return true;
    // A finger that wandered beyond the slop over something that does not scroll is no tap either.
    if (std::hypot(point.x - landed_.x, point.y - landed_.y) > kSlop) return false;
    auto touched = touched_.lock();
    // A view that went away while the finger was down no longer answers.
    if (!touched || !touched->isDescendant(*root_)) return false;
    return tap(*root_, touched, point);
}

bool Touch::scrollAt(View& root, Point point, double dx, double dy) {
    root.layoutIfNeeded();
    auto scroll = scrollViewAbove(root.hitTest(point));
    if (!scroll) return false;
    scroll->scrollBy(dx, dy);
    return true;
}

}  // namespace kavri::platform
