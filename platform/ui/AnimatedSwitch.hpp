#pragma once

#include <utility>

#include "platform/ui/AnimatedControl.hpp"

namespace kavri::platform {

/// An on/off switch drawn by an animation: each state has a progress range, played when the
/// switch turns to that state (by default 0 to 1 on, 1 to 0 off); at rest the switch shows the
/// end of its state's range. A tap flips it, plays the transition and then sends touchUpInside
/// and valueChanged, so an action already sees the new state. Main thread only.
class AnimatedSwitch : public AnimatedControl {
public:
    using AnimatedControl::AnimatedControl;

    bool isOn() const { return on_; }
    /// Turns the switch on or off: animated plays the new state's range, otherwise the switch
    /// shows its end at once.
    void setIsOn(bool on, bool animated);
    /// The progress range played when the switch turns to `onState`.
    void setProgressForState(double fromProgress, double toProgress, bool onState);
    std::pair<double, double> progressRange(bool onState) const { return onState ? onRange_ : offRange_; }

    void handleTap(bool inside = true) override;
    void updateForState() override;

private:
    bool on_ = false;
    std::pair<double, double> onRange_{0, 1};
    std::pair<double, double> offRange_{1, 0};
};

}  // namespace kavri::platform
