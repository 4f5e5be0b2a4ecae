/*
 * Sets up a white button whose background colour is recomputed before each enabled or highlighted
 * change is passed on to the base button. The title font, corner radius and per-state title
 * colours are set once, in configure.
 */
#include "screens/components/KavriSecondButton.hpp"

#include "screens/components/KavriButtonStyle.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {

KavriSecondButton::KavriSecondButton(const platform::Rect& frame)
    : platform::Button(frame),
      normalColor(platform::Color::whiteColor()),
      highLightedColor(platform::Color::whiteColor().withAlphaComponent(0.8)),
      disabledColor(KavriStyle::color(KavriStyle::Color::Button_Disabled)) {
    configure();
}

void KavriSecondButton::configure() {
    applyBackground(isHighlighted(), isEnabled());
    // The radius comes from the frame height at construction, so a later resize keeps the old
    // corners.
    layer()->cornerRadius = KavriStyle::buttonCornerRadius(frame().height());
    titleLabel()->setFont(KavriButtonStyle::titleFont());
    setTitleColor(platform::Color::black(), platform::stateNormal);
    setTitleColor(platform::Color::black().withAlphaComponent(0.8), platform::stateDisabled);
    setTitleColor(platform::Color::black().withAlphaComponent(0.8), platform::stateHighlighted);
}

void KavriSecondButton::applyBackground(bool highlighted, bool enabled) {
    // Highlighted wins over enabled: a highlighted disabled button shows highLightedColor, and
    // disabledColor appears only when the button is both unhighlighted and disabled.
    setBackgroundColor(highlighted ? highLightedColor : enabled ? normalColor : disabledColor);
}

void KavriSecondButton::setEnabled(bool enabled) {
    // The new flag is passed in because isEnabled() still reports the old value until the base
    // call below.
    applyBackground(isHighlighted(), enabled);
    platform::Button::setEnabled(enabled);
}

void KavriSecondButton::setHighlighted(bool highlighted) {
    // Same order as setEnabled: the colour is chosen from the incoming flag before the base class
    // records it.
    applyBackground(highlighted, isEnabled());
    platform::Button::setHighlighted(highlighted);
}

}  // namespace kavri
