#pragma once

#include <memory>

#include "platform/foundation/Geometry.hpp"

namespace kavri::platform {

class View;
class ScrollView;

/// One finger on a view tree, from press to release, as a person's touch goes. The view under
/// the point where it lands (hit-testing: hidden, transparent, non-interactive and leaving views
/// take no touch) keeps the touch until it lifts. A finger that moves further than kSlop from
/// where it landed drags the nearest scrollable scroll view at or above that view (the content
/// follows the finger) and is no tap any more. A finger that lifts without dragging taps: the
/// first of that view and its ancestors that answers a tap takes it (an enabled control; a text
/// view; a view answering touches itself or by a tap recogniser; a table row). A finger that
/// moves beyond the slop over nothing that scrolls neither taps nor drags. Points are in the root's coordinates. Main
/// thread only.
class Touch {
public:
    /// How far a finger may move, in points, and still tap.
    static constexpr double kSlop = 10;

    /// The finger lands at `point`; the tree is laid out first, as a person touches what is on
    /// screen.
    Touch(View& root, Point point);

    /// The finger moves to `point`.
    void move(Point point);
    /// The finger lifts at `point`. Returns whether something answered: a tap, or the drag of a
    /// scroll view.
    bool release(Point point);

    bool isDragging() const { return dragging_ != nullptr; }
    /// The view the finger landed on; none when it landed on nothing that takes a touch or that
    /// view has gone.
    std::shared_ptr<View> landedOn() const { return touched_.lock(); }

    /// Scrolls the scroll view under `point` by (dx, dy) points of content (positive: towards
    /// the end), clamped as a drag is; a mouse wheel's road. False when no scrollable view is
    /// there.
    static bool scrollAt(View& root, Point point, double dx, double dy);

private:
    std::shared_ptr<View> root_;
    std::weak_ptr<View> touched_;
    Point landed_;
    Point last_;
    std::shared_ptr<ScrollView> dragging_;
};

}  // namespace kavri::platform
