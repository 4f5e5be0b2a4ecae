#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.hpp"

namespace kavri {

/// A push button whose images for the normal, highlighted and disabled states are composed
/// from tinted icon layers (bundle images used as shapes, later layers on top), following an
/// on/off toggle state. Main queue only.
class ToggleButton : public platform::Button {
public:
    explicit ToggleButton(const platform::Rect& frame = {});

    /// Adds a layer; the images change at the next toggle or enabled-state change.
    void addIcon(const std::string& imageName, const platform::Color& colorOn, const platform::Color& colorOff,
                 const platform::Color& colorDisabled);
    void setToggleState(bool state);
    /// Recomposes the images; the button's own enabled flag is left alone.
    void setEnabledState(bool enabledState);

    bool toogleState() const { return toogleState_; }
    bool enabledState() const { return enabledState_; }

private:
    struct IconLayer {
        std::string imageName;
        platform::Color colorOn;
        platform::Color colorOff;
        platform::Color colorDisabled;
    };
    void refreshImages();
    std::shared_ptr<platform::Image> imageForStates(bool enabled, bool active, bool pressed) const;

    std::vector<IconLayer> iconLayers_;
    bool toogleState_ = true;
    bool enabledState_ = true;
};

}  // namespace kavri
