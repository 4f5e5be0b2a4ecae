#pragma once

#include <memory>

#include "platform/ui/View.hpp"

namespace kavri::platform {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
};

/// A viewport onto content larger than itself: the content offset is the bounds origin, so
/// subviews placed in content coordinates move with it. Offsets are not clamped when set by code
/// (as on the platform); scrollBy, the user's gesture, stays within the insets and content size.
class ScrollView : public View {
public:
    explicit ScrollView(const Rect& frame = {});

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset, bool animated = false);
    EdgeInsets contentInset;
    bool isScrollEnabled = true;
    bool bounces = true;
    bool showsVerticalScrollIndicator = true;
    bool showsHorizontalScrollIndicator = true;
    std::weak_ptr<ScrollViewDelegate> delegate;

    /// A person's drag by (dx, dy) points of content, clamped to the scrollable range.
    void scrollBy(double dx, double dy);
    /// Scrolls the least amount that brings `rect` (content coordinates) into view.
    void scrollRectToVisible(const Rect& rect, bool animated);
    /// Scrolls the nearest scroll view that holds `view` the least amount that brings all of it
    /// into view (its top first when it is taller), as a text input taking the focus is brought
    /// into the person's sight. Nothing when no scroll view holds it.
    static void scrollToShow(View& view);
    void flashScrollIndicators() { ++flashCount_; }
    int flashCount() const { return flashCount_; }

protected:
    /// Runs after every offset change, before the delegate hears of it.
    virtual void didScroll() {}

private:
    Size contentSize_;
    int flashCount_ = 0;
};

}  // namespace kavri::platform
