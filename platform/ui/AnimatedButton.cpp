/*
 * Plays one stored frame range of the animation per touch event and then sends that event's
 * actions. Ranges come from marker names resolved against the animation current at setPlayRange
 * time and are stored per event. handleTap runs beginTracking and then endTracking.
 */
#include "platform/ui/AnimatedButton.hpp"

namespace kavri::platform {

void AnimatedButton::setPlayRange(const std::string& fromMarker, const std::string& toMarker, ControlEvent event) {
    auto current = animation();
    if (!current) return;
    auto from = current->markerFrame(fromMarker);
    auto to = current->markerFrame(toMarker);
    // Both markers must resolve; the new range replaces any earlier one for that event.
    if (from && to) ranges_[event] = {*from, *to};
}

std::optional<std::pair<double, double>> AnimatedButton::playRange(ControlEvent event) const {
    auto found = ranges_.find(event);
    if (found == ranges_.end()) return std::nullopt;
    return found->second;
}

void AnimatedButton::playRangeOf(ControlEvent event) {
    if (auto range = playRange(event)) {
        animationView()->playFrames(range->first, range->second, LottieLoopMode::playOnce);
    }
}

void AnimatedButton::beginTracking() {
    if (!isEnabled()) return;
    setHighlighted(true);
    // The range plays before the actions are sent, so an action sees the animation already
    // running.
    playRangeOf(touchDown);
    sendActions(touchDown);
}

void AnimatedButton::endTracking(bool inside) {
    if (!isEnabled()) return;
    setHighlighted(false);
    playRangeOf(inside ? touchUpInside : touchUpOutside);
    // A lift inside sends touchUpInside and primaryActionTriggered together as one bit set.
    sendActions(inside ? (touchUpInside | primaryActionTriggered) : touchUpOutside);
}

void AnimatedButton::handleTap(bool inside) {
    if (!isEnabled()) return;
    // Held until the end of the method so endTracking still runs on a live button.
    auto self = shared_from_this();  // an action may release the button's last owner
    beginTracking();
    endTracking(inside);
}

}  // namespace kavri::platform
