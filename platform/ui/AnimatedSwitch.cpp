/*
 * An on/off control whose animation progress stands for its state, played across the state's range
 * or set to its end.
 */
#include "platform/ui/AnimatedSwitch.hpp"

namespace kavri::platform {

void AnimatedSwitch::setIsOn(bool on, bool animated) {
    on_ = on;
    const auto [from, to] = progressRange(on_);
    // Without an animation, nothing can play, so the at-rest path runs instead.
    if (animated && animation()) {
        animationView()->play(from, to, LottieLoopMode::playOnce);
    } else {
        updateForState();
    }
}

void AnimatedSwitch::setProgressForState(double fromProgress, double toProgress, bool onState) {
    (onState ? onRange_ : offRange_) = {fromProgress, toProgress};
    updateForState();
}

void AnimatedSwitch::handleTap(bool inside) {
    if (!isEnabled()) return;
    if (inside) setIsOn(!on_, true);
    Control::handleTap(inside);
    // Sent after the flip and Control's tap handling, so actions read the new isOn().
    if (inside) sendActions(valueChanged);
}

void AnimatedSwitch::updateForState() {
    // While a transition plays, the at-rest frame is not forced, so state changes during a tap
    // don't cut the animation short.
    if (!animation() || animationView()->isAnimationPlaying()) return;
    animationView()->setCurrentProgress(progressRange(on_).second);
}

}  // namespace kavri::platform
