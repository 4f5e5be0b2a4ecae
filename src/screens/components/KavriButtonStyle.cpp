/*
 * Picks the theme's bold title font: 18 points when the screen counts as a small phone, 20.01
 * points otherwise.
 */
#include "screens/components/KavriButtonStyle.hpp"

#include "theme/KavriFontAssets.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

platform::Font KavriButtonStyle::titleFont() {
    return FontFaces::toFont(FontFace::Bold,
                             UIScreenExtension::isSmallPhoneScreen() ? 18.0 : static_cast<double>(20.01f));
}

}  // namespace kavri
