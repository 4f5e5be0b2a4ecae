#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/ui/Color.hpp"

namespace kavri {

/// The theme: the colour of every role and the corner radii of popups and buttons. Colours are
/// 24-bit values 0xRRGGBB in a process-wide table that starts with the built-in defaults and is
/// refilled from the server's customisation in every session's resource phase. Static members
/// only; main queue only, no lock.
class KavriStyle {
public:
    KavriStyle() = delete;

    enum class Color {
        Primary,
        Secondary,
        Teriary,
        Accent,
        Background,
        Gray,
        Gray1,
        Gray2,
        Gray3,
        Confirmation,
        Error,
        White,
        Text,
        CheckboxSelected,
        Primary_Header,
        Primary_Button,
        Primary_Button_Text,
        Primary_Button_Pressed,
        Outline_Frames,
        Outerfill_Frames,
        Primary_Tracking,
        Primary_Illustrations,
        Secondary_Button_Outline,
        Secondary_Button_Text,
        Button_Disabled,
        Primary_Dark,
        Message,
    };
    static constexpr size_t colorCount = 27;

    /// Corner radius of popup-style panels, in points.
    static constexpr double KAVRI_POPUP_ROUNDED_RADIUS = 8;
    /// Default corner radius of buttons, in points.
    static constexpr double KAVRI_BUTTON_ROUNDED_RADIUS = 25;

    /// Role -> built-in value, every role. Bits above 23 may be set (Outerfill_Frames) and never
    /// reach a colour.
    static const std::map<Color, uint64_t>& defaultColors();
    /// Role -> current value.
    static const std::map<Color, uint64_t>& colors();
    /// Role -> base role whose colour a role takes when the server's customisation leaves it out.
    static const std::map<Color, Color>& defaultColorDictionary();
    /// The button radius the server asked for; absent after a customisation without a usable one.
    static std::optional<double> cornerRadiusOfButton();

    static void setColor(Color role, uint64_t value);
    /// Colours back to the defaults, button radius back to 25.
    static void reset();
    static void setCornerRadiusOfButton(std::optional<double> radius);
    /// The corner radius for a button of that height: 25 without a server radius, else the
    /// server radius held to [0, height / 2]; 0 for a negative radius or not a number.
    static double buttonCornerRadius(double height);
    /// The colour of a role, made anew from its value; the platform's gray when the table has
    /// no entry for the role.
    static platform::Color color(Color role);
    /// The 24-bit value of the colour a role shows.
    static uint64_t shownValue(Color role);
    /// Registers the font files of the font assets and records the registered names (once per
    /// prepared session, before the first screen).
    static void configure();

    /// What the server's "customizations" dictionary asks of the theme.
    struct Customization {
        /// The roles the server set: each colour key with a hexadecimal text (one leading "#"
        /// dropped). A colour text that is not hexadecimal leaves its role out.
        std::map<Color, uint64_t> colors;
        /// The button radius; absent when the dictionary has no number for it.
        std::optional<double> cornerRadiusOfButton;

        bool operator==(const Customization&) const = default;
    };
    /// Reads the theme's part of a "customizations" dictionary; changes nothing.
    static Customization customizationOf(const nlohmann::json& customizations);
    /// The colour part of the resource phase: the server's roles are set; then Primary_Dark
    /// takes Primary's value, the button radius is replaced, and every role the server did not
    /// set takes its base's value.
    static void apply(const Customization& customization);
    static void applyCustomization(const nlohmann::json& customizations);
};

}  // namespace kavri
