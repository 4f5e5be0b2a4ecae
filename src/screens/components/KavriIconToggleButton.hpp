#pragma once

#include <string>
#include <vector>

#include "platform/ui/Button.hpp"

namespace kavri {

/// A toggle button with a toggle-mode flag, kept for view layouts. It records its icon layers
/// and flags; nothing in the framework draws from them.
class KavriIconToggleButton : public platform::Button {
public:
    struct IconLayer {
        std::string imageName;
        platform::Color colorOn;
        platform::Color colorOff;
        platform::Color colorDisabled;
    };

    explicit KavriIconToggleButton(const platform::Rect& frame = {}) : platform::Button(frame) {}

    void addIcon(const std::string& imageName, const platform::Color& colorOn, const platform::Color& colorOff,
                 const platform::Color& colorDisabled) {
        iconLayers.push_back({imageName, colorOn, colorOff, colorDisabled});
    }
    void setToggle(bool toggle) { isToggle = toggle; }
    void setToggleState(bool state) { toogleState = state; }
    void setEnabledState(bool enabled) { enabledState = enabled; }

    std::vector<IconLayer> iconLayers;
    bool isToggle = true;
    bool toogleState = true;
    bool enabledState = true;
};

}  // namespace kavri
