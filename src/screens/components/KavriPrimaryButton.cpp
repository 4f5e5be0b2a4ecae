/*
 * Makes a filled button whose three background colours are read from the theme once, in the member
 * initializers. Both constructors end in configure, which sets the background, the corner radius
 * for the current height, the title font and one title colour for all three states. setEnabled and
 * setHighlighted then recolour the background before passing the flag on to the base button.
 */
#include "screens/components/KavriPrimaryButton.hpp"

#include "screens/components/KavriButtonStyle.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {

using Role = KavriStyle::Color;

KavriPrimaryButton::KavriPrimaryButton(const platform::Rect& frame, FromLayout)
    : platform::Button(frame),
      normalColor(KavriStyle::color(Role::Primary_Button)),
      highLightedColor(KavriStyle::color(Role::Primary_Button_Pressed).withAlphaComponent(0.8)),
      disabledColor(KavriStyle::color(Role::Button_Disabled)) {
    configure();
}

KavriPrimaryButton::KavriPrimaryButton(const platform::Rect& frame)
    : KavriPrimaryButton(
          frame.height() == 0 ? platform::Rect(frame.x(), frame.y(), frame.width(), defaultHeight) : frame,
          FromLayout{}) {}

std::shared_ptr<KavriPrimaryButton> KavriPrimaryButton::fromLayout(const platform::Rect& frame) {
    // Built with new because the tag constructor is private and make_shared cannot reach it.
    return std::shared_ptr<KavriPrimaryButton>(new KavriPrimaryButton(frame, FromLayout{}));
}

void KavriPrimaryButton::configure() {
    applyBackground(isHighlighted(), isEnabled());
    layer()->cornerRadius = KavriStyle::buttonCornerRadius(frame().height());
    titleLabel()->setFont(KavriButtonStyle::titleFont());
    for (auto state : {platform::stateNormal, platform::stateDisabled, platform::stateHighlighted}) {
        setTitleColor(KavriStyle::color(Role::Primary_Button_Text), state);
    }
}

void KavriPrimaryButton::applyBackground(bool highlighted, bool enabled) {
    // Highlighted wins over disabled, so the disabled colour shows only when the button is neither
    // highlighted nor enabled.
    setBackgroundColor(highlighted ? highLightedColor : enabled ? normalColor : disabledColor);
}

void KavriPrimaryButton::setEnabled(bool enabled) {
    applyBackground(isHighlighted(), enabled);
    platform::Button::setEnabled(enabled);
}

void KavriPrimaryButton::setHighlighted(bool highlighted) {
    applyBackground(highlighted, isEnabled());
    platform::Button::setHighlighted(highlighted);
}

void KavriPrimaryButton::setButtonHeight(double height) {
    auto current = frame();
    setFrame({current.x(), current.y(), current.width(), height});
    layer()->cornerRadius = KavriStyle::buttonCornerRadius(height);
}

}  // namespace kavri
