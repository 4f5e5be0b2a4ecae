/*
 * Styles an outlined button from three looks that looksFor builds for a corner radius. The
 * constructor and setButtonHeight rebuild the looks and run configure. configure sets the border
 * for the current flags, sets the title font when asked, and registers each look's title colour
 * with the base button per control state. After that, setEnabled and setHighlighted redraw only
 * the border, because the base button switches title colours itself.
 */
#include "screens/components/KavriGhostButton.hpp"

#include "screens/components/KavriButtonStyle.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {

using Role = KavriStyle::Color;

namespace {

struct Looks {
    KavriGhostButton::StateConfig normal, highlighted, disabled;
};

// Normal uses the theme's outline and text colours. Highlighted and disabled each use one colour
// for both border and title, and the highlighted colour is the primary colour at 80% alpha.
Looks looksFor(double radius) {
    const auto primary = KavriStyle::color(Role::Primary).withAlphaComponent(0.8);
    const auto disabled = KavriStyle::color(Role::Button_Disabled);
    return {
        {radius, KavriStyle::color(Role::Secondary_Button_Outline), 1, KavriStyle::color(Role::Secondary_Button_Text)},
        {radius, primary, 1, primary},
        {radius, disabled, 1, disabled}};
}

}  // namespace

KavriGhostButton::KavriGhostButton(const platform::Rect& frame) : platform::Button(frame) {
    auto looks = looksFor(KavriStyle::KAVRI_BUTTON_ROUNDED_RADIUS);
    normalConfig_ = looks.normal;
    highLightedConfig_ = looks.highlighted;
    disabledConfig_ = looks.disabled;
    setButtonHeight(frame.height(), false);
}

void KavriGhostButton::setButtonHeight(double height, bool keepTitleFont) {
    auto looks = looksFor(KavriStyle::buttonCornerRadius(height));
    normalConfig_ = looks.normal;
    highLightedConfig_ = looks.highlighted;
    disabledConfig_ = looks.disabled;
    configure(keepTitleFont);
}

void KavriGhostButton::configure(bool keepTitleFont) {
    setStyle(isHighlighted(), isEnabled());
    if (!keepTitleFont) titleLabel()->setFont(KavriButtonStyle::titleFont());
    setTitleColor(normalConfig_.titleColor, platform::stateNormal);
    setTitleColor(disabledConfig_.titleColor, platform::stateDisabled);
    setTitleColor(highLightedConfig_.titleColor, platform::stateHighlighted);
}

void KavriGhostButton::setStyle(bool isHighlighted, bool isEnabled) {
    // Highlighted wins, so a highlighted disabled button shows the highlighted border.
    const auto& config = isHighlighted ? highLightedConfig_ : isEnabled ? normalConfig_ : disabledConfig_;
    layer()->cornerRadius = config.cornerRadius;
    layer()->borderWidth = config.borderWidth;
    layer()->borderColor = config.borderColor;
}

void KavriGhostButton::setEnabled(bool enabled) {
    // The incoming value is passed explicitly because isEnabled() still reports the old one until
    // the base call runs.
    setStyle(isHighlighted(), enabled);
    platform::Button::setEnabled(enabled);
}

void KavriGhostButton::setHighlighted(bool highlighted) {
    setStyle(highlighted, isEnabled());
    platform::Button::setHighlighted(highlighted);
}

}  // namespace kavri
