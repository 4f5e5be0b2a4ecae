#pragma once

#include <memory>

#include "platform/ui/Button.hpp"

namespace kavri {

/// The filled main action in the theme's colours, captured when the button is made: the
/// background follows the highlighted and enabled flags (highlighted wins over disabled), the
/// corners are the theme's button radius for the button's height. Main queue only.
class KavriPrimaryButton : public platform::Button {
public:
    /// The height a button made in code with a zero-height frame takes: the height of the
    /// action views at the bottom of the bottom cards.
    static constexpr double defaultHeight = 50;

    /// A frame of height 0 is given defaultHeight.
    explicit KavriPrimaryButton(const platform::Rect& frame = {});
    /// Built from a view layout: the layout's frame stays as it is, a zero height included.
    static std::shared_ptr<KavriPrimaryButton> fromLayout(const platform::Rect& frame);

    void setEnabled(bool enabled) override;
    void setHighlighted(bool highlighted) override;
    /// New height (origin and width kept) and the corner radius for it; title and colours stay.
    void setButtonHeight(double height);

    const platform::Color normalColor;
    const platform::Color highLightedColor;
    const platform::Color disabledColor;

private:
    struct FromLayout {};
    KavriPrimaryButton(const platform::Rect& frame, FromLayout);
    void configure();
    void applyBackground(bool highlighted, bool enabled);
};

}  // namespace kavri
