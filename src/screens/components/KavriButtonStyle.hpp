#pragma once

#include "platform/ui/Font.hpp"

namespace kavri {

/// The title font every button of the theme uses: the bold face at 18 points on small screens
/// and at 20.01 points (the single-precision value) elsewhere.
struct KavriButtonStyle {
    static platform::Font titleFont();
};

}  // namespace kavri
