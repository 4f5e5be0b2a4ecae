#pragma once

#include "platform/ui/Control.hpp"

namespace kavri::platform {

/// An on/off switch; a tap flips it and sends valueChanged.
class Switch : public Control {
public:
    explicit Switch(const Rect& frame = {});

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    std::optional<Color> onTintColor;
    Color thumbTintColor = Color::whiteColor();

    void handleTap(bool inside = true) override;
    Size intrinsicContentSize() const override { return {51, 31}; }
    void draw(GraphicsContext& context, const Rect& rect) override;

private:
    bool on_ = false;
};

}  // namespace kavri::platform
