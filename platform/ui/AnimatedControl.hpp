#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AnimationView.hpp"
#include "platform/ui/Control.hpp"

namespace kavri::platform {

/// A control drawn entirely by a vector animation: its animation view fills the control, and
/// each control state (the state's bit set) can name a top-level layer of the animation that
/// shows that state's look. updateForState() runs on every state change (enabled, selected,
/// highlighted) and when the animation is set; subclasses decide what it shows. Main thread only.
class AnimatedControl : public Control {
public:
    explicit AnimatedControl(const Rect& frame = {});

    const std::shared_ptr<AnimationView>& animationView() const { return animationView_; }
    std::shared_ptr<LottieAnimation> animation() const { return animationView_->animation(); }
    /// Shows the animation (none clears it) and runs the state update.
    void setAnimation(std::shared_ptr<LottieAnimation> animation);

    /// Names the layer of a state, replacing an earlier name for it.
    void setLayer(const std::string& layerName, uint8_t forState);
    std::optional<std::string> layerName(uint8_t forState) const;

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void layoutSubviews() override;

    /// What the control shows for its current state.
    virtual void updateForState() {}

private:
    std::shared_ptr<AnimationView> animationView_;
    std::map<uint8_t, std::string> stateLayers_;
};

}  // namespace kavri::platform
