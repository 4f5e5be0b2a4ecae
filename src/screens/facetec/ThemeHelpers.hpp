#pragma once

#include <optional>
#include <string>

#include "platform/facetec/FaceTecCustomization.hpp"

namespace kavri {

/// Builds the vendor face-liveness session's look by theme name. "Pseudo-Fullscreen" is the
/// framework's own: a gray full-screen session in the theme's Primary colour and fonts. "Well-Rounded",
/// "Bitcoin Exchange", "eKYC" and "Sample Bank" are further looks of their own palettes; "FaceTec
/// Theme" and any unknown name give the vendor's defaults. Main thread (the theme's colours and
/// fonts are read as they are now).
class ThemeHelpers {
public:
    /// A new customisation of `theme`.
    static platform::FaceTecCustomization getCustomizationForTheme(const std::string& theme);
    /// The look of `theme` in low light: none for "FaceTec Theme", "Well-Rounded" and "eKYC"
    /// (the SDK then uses the normal look), else the theme's low-light variant (for an unknown
    /// name the vendor's defaults).
    static std::optional<platform::FaceTecCustomization> getLowLightCustomizationForTheme(const std::string& theme);

    /// The guidance button's corner radius: the theme's button radius (25 without one) held to
    /// 0...25, a negative radius or not-a-number giving 0, with its fraction dropped.
    static int guidanceButtonCornerRadius();
};

}  // namespace kavri
