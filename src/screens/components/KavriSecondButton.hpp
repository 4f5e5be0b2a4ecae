#pragma once

#include "platform/ui/Button.hpp"

namespace kavri {

/// A white filled button with a black title for view layouts; the background follows the
/// highlighted and enabled flags like the primary button's. Main queue only.
class KavriSecondButton : public platform::Button {
public:
    explicit KavriSecondButton(const platform::Rect& frame = {});

    void setEnabled(bool enabled) override;
    void setHighlighted(bool highlighted) override;

    const platform::Color normalColor;
    const platform::Color highLightedColor;
    const platform::Color disabledColor;

private:
    void configure();
    void applyBackground(bool highlighted, bool enabled);
};

}  // namespace kavri
