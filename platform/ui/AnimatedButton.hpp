#pragma once

#include <map>
#include <string>
#include <utility>

#include "platform/ui/AnimatedControl.hpp"

namespace kavri::platform {

/// An animated control that plays a part of its animation, from one marker to another, once
/// per touch event: touch down when tracking begins, touch up inside or outside when it ends.
class AnimatedButton : public AnimatedControl {
public:
    using AnimatedControl::AnimatedControl;

    /// Sets the range played on `event` (touchDown, touchUpInside or touchUpOutside); nothing
    /// happens unless the animation holds both markers.
    void setPlayRange(const std::string& fromMarker, const std::string& toMarker, ControlEvent event);
    /// The frames played on an event, if a range is set.
    std::optional<std::pair<double, double>> playRange(ControlEvent event) const;

    /// A finger comes down on the button: highlighted, the touch-down range plays, touch-down
    /// actions run.
    void beginTracking();
    /// The finger lifts inside or outside the button.
    void endTracking(bool inside);
    void handleTap(bool inside = true) override;

private:
    void playRangeOf(ControlEvent event);
    std::map<ControlEvent, std::pair<double, double>> ranges_;
};

}  // namespace kavri::platform
