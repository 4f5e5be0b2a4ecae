#pragma once

#include <memory>

#include "platform/ui/View.hpp"

namespace kavri {

/// A container whose own empty area lets touches through to the views behind it, while its
/// subviews stay touchable. A layer that must hold the screen for a while (nothing below may
/// answer) turns `letsTouchesThrough` off for that time.
class UIPassthroughView : public platform::View {
public:
    using platform::View::View;

    bool letsTouchesThrough = true;

    std::shared_ptr<platform::View> hitTest(platform::Point point) override {
        auto hit = platform::View::hitTest(point);
        return hit.get() == this && letsTouchesThrough ? nullptr : hit;
    }
};

}  // namespace kavri
