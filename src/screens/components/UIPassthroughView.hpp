#pragma once

#include <memory>

#include "platform/ui/View.hpp"

namespace kavri {

/// A container whose own empty area lets touches through to the views behind it, while its
/// subviews stay touchable.
class UIPassthroughView : public platform::View {
public:
    using platform::View::View;

    std::shared_ptr<platform::View> hitTest(platform::Point point) override {
        auto hit = platform::View::hitTest(point);
        return hit.get() == this ? nullptr : hit;
    }
};

}  // namespace kavri
