/*
 * Base for controls drawn by an animation view that fills them and ignores touches. Each state
 * change first updates Control's state, then calls updateForState so a subclass reacts to the new
 * state. State layer names are kept in a map keyed by the whole state bit set.
 */
#include "platform/ui/AnimatedControl.hpp"

namespace kavri::platform {

// The animation view starts at the control's size at origin 0,0, because it sits in the control's
// own coordinates.
AnimatedControl::AnimatedControl(const Rect& frame)
    : Control(frame), animationView_(std::make_shared<AnimationView>(Rect{0, 0, frame.width(), frame.height()})) {
    // Touches go to the control, not to the view that draws it.
    animationView_->isUserInteractionEnabled = false;
    // Autoresizing and layoutSubviews both keep it matching the bounds.
    animationView_->autoresizingMask = flexibleWidth | flexibleHeight;
    addSubview(animationView_);
}

void AnimatedControl::setAnimation(std::shared_ptr<LottieAnimation> animation) {
    animationView_->setAnimation(std::move(animation));
    updateForState();
}

void AnimatedControl::setLayer(const std::string& layerName, uint8_t forState) {
    // Keyed by the whole bit set, so a combined state such as selected plus highlighted needs its
    // own entry.
    stateLayers_[forState] = layerName;
}

std::optional<std::string> AnimatedControl::layerName(uint8_t forState) const {
    auto found = stateLayers_.find(forState);
    if (found == stateLayers_.end()) return std::nullopt;
    return found->second;
}

void AnimatedControl::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    updateForState();
}

void AnimatedControl::setSelected(bool selected) {
    Control::setSelected(selected);
    updateForState();
}

void AnimatedControl::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    updateForState();
}

void AnimatedControl::layoutSubviews() {
    animationView_->setFrame(bounds());
}

}  // namespace kavri::platform
