#pragma once

#include "platform/ui/Button.hpp"

namespace kavri {

/// The outlined secondary action: per state a corner radius, a 1-point border and a title
/// colour from the theme, taken when the button is made and again at every setButtonHeight.
/// The border follows the highlighted and enabled flags. Main queue only.
class KavriGhostButton : public platform::Button {
public:
    struct StateConfig {
        double cornerRadius = 0;
        platform::Color borderColor;
        double borderWidth = 0;
        platform::Color titleColor;
    };

    explicit KavriGhostButton(const platform::Rect& frame = {});

    void setEnabled(bool enabled) override;
    void setHighlighted(bool highlighted) override;
    /// Rebuilds the three looks for a height (the frame itself is left to the constraints) and
    /// applies them; the bold title font is set unless `keepTitleFont`.
    void setButtonHeight(double height, bool keepTitleFont);

    const StateConfig& normalConfig() const { return normalConfig_; }
    const StateConfig& highLightedConfig() const { return highLightedConfig_; }
    const StateConfig& disabledConfig() const { return disabledConfig_; }

private:
    void configure(bool keepTitleFont);
    void setStyle(bool isHighlighted, bool isEnabled);

    StateConfig normalConfig_;
    StateConfig highLightedConfig_;
    StateConfig disabledConfig_;
};

}  // namespace kavri
