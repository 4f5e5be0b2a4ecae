/*
 * Classifies the main screen by its height in points, truncated toward zero, against fixed bounds.
 */
#include "theme/helper/UIScreenExtension.hpp"

#include <cstdint>

#include "platform/ui/Screen.hpp"

namespace kavri {

namespace {
int64_t mainScreenHeight() {
    return static_cast<int64_t>(platform::Screen::main().bounds().height());
}
}  // namespace

bool UIScreenExtension::isSmallPhoneScreen() {
    // A screen 568.9 points high truncates to 568 and counts as small.
    return mainScreenHeight() < 569;
}

bool UIScreenExtension::isMediumPhoneScreen() {
    const auto height = mainScreenHeight();
    return height >= 569 && height <= 667;
}

}  // namespace kavri
