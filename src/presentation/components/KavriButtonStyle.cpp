/*
 * Button titles use the bold face at 18 points on small phone screens and at about 20 points
 * otherwise.
 */
#include "presentation/components/KavriButtonStyle.hpp"

#include "presentation/KavriFontAssets.hpp"
#include "presentation/helper/UIScreenExtension.hpp"

namespace kavri {

platform::Font KavriButtonStyle::titleFont() {
    return FontFaces::toFont(FontFace::Bold,
                             UIScreenExtension::isSmallPhoneScreen() ? 18.0 : static_cast<double>(20.01f));
}

}  // namespace kavri
