/*
 * Draws a three-state check box from three fixed looks chosen by state_. The constructor fills the
 * looks from the theme and applies the current one. setState stores a state and reapplies its
 * look, and a touch on a box that is not disabled switches between unselected and selected.
 * setStyle sets the background, border and corners, then either clears the image or draws the
 * look's icon into a padded image.
 */
#include "screens/components/KavriCheckBox.hpp"

#include "theme/KavriStyle.hpp"
#include "theme/helper/KavriBundleHelper.hpp"
#include "theme/helper/KavriImageDrawing.hpp"

namespace kavri {

using Role = KavriStyle::Color;

KavriCheckBox::KavriCheckBox(const platform::Rect& frame)
    : platform::ImageView(frame),
      unselectedConfig_{nullptr, KavriStyle::color(Role::Primary), 1, KavriStyle::color(Role::White), 4},
      selectedConfig_{KavriBundleHelper::shared().image("KAVRI_Confirmation3"), platform::Color::clear(), 1,
                      KavriStyle::color(Role::CheckboxSelected), 4},
      disabledConfig_{nullptr, KavriStyle::color(Role::Gray2), 1, KavriStyle::color(Role::White), 4} {
    setStyle(state_);
}

void KavriCheckBox::setState(State state) {
    state_ = state;
    setStyle(state_);
}

bool KavriCheckBox::touchesBegan(platform::Point) {
    if (state_ != State::disabled) setState(state_ == State::unselected ? State::selected : State::unselected);
    return true;
}

void KavriCheckBox::setStyle(State state) {
    const auto& config = state == State::selected   ? selectedConfig_
                         : state == State::disabled ? disabledConfig_
                                                    : unselectedConfig_;
    setBackgroundColor(config.backgroundColor);
    layer()->borderWidth = config.borderWidth;
    layer()->borderColor = config.borderColor;
    layer()->cornerRadius = config.cornerRadius;
    if (!config.icon) {
        setImage(nullptr);
        return;
    }
    // The icon inside a clear 4-point margin on every side.
    const auto iconSize = config.icon->size();
    // Example: a 16 by 16 icon gives a 24 by 24 image with the icon at (4, 4), drawn at the icon's
    // own scale.
    setImage(KavriImageDrawing::draw({iconSize.width + 8, iconSize.height + 8}, config.icon->scale(),
                                     [&](platform::GraphicsContext& context) {
                                         context.drawImage(*config.icon, {4, 4, iconSize.width, iconSize.height});
                                     }));
}

}  // namespace kavri
