/*
 * Holds the theme in two function-local statics, the colour table and the button radius, both
 * seeded from built-in values on first use. customizationOf turns the server's dictionary into a
 * Customization through a fixed key table and a hexadecimal parser. apply writes that
 * Customization into the table and derives the roles the server left out from their base roles. A
 * colour is made from its table value on each call to color. configure links the font assets to
 * their registered names.
 */
#include "theme/KavriStyle.hpp"

#include <charconv>
#include <string>
#include <utility>

#include "theme/KavriFontAssets.hpp"
#include "theme/extension/UIColorExtension.hpp"
#include "theme/extension/UIFontExtension.hpp"

namespace kavri {

namespace {

using Color = KavriStyle::Color;

std::map<Color, uint64_t>& colorTable() {
    // A copy of the defaults, so later setColor calls never touch defaultColors.
    static auto table = KavriStyle::defaultColors();
    return table;
}

std::optional<double>& buttonRadius() {
    // Starts as the default 25 rather than absent, until apply replaces it.
    static std::optional<double> radius = KavriStyle::KAVRI_BUTTON_ROUNDED_RADIUS;
    return radius;
}

/// The server's customisation keys for roles Primary to Button_Disabled.
const std::pair<const char*, Color> kColorKeyMap[] = {
    {"public.kavri.platform.customColors.primaryColor", Color::Primary},
    {"public.kavri.platform.customColors.secondaryColor", Color::Secondary},
    {"public.kavri.platform.customColors.teriaryColor", Color::Teriary},
    {"public.kavri.platform.customColors.accentColor", Color::Accent},
    {"public.kavri.platform.customColors.backgroundColor", Color::Background},
    {"public.kavri.platform.customColors.grayColor", Color::Gray},
    {"public.kavri.platform.customColors.grayColor1", Color::Gray1},
    {"public.kavri.platform.customColors.grayColor2", Color::Gray2},
    {"public.kavri.platform.customColors.grayColor3", Color::Gray3},
    {"public.kavri.platform.customColors.confirmationColor", Color::Confirmation},
    {"public.kavri.platform.customColors.errorColor", Color::Error},
    {"public.kavri.platform.customColors.whiteColor", Color::White},
    {"public.kavri.platform.customColors.textColor", Color::Text},
    {"public.kavri.platform.customColors.checkboxSelected", Color::CheckboxSelected},
    {"public.kavri.platform.customColors.primaryHeaderColor", Color::Primary_Header},
    {"public.kavri.platform.customColors.primaryButtonColor", Color::Primary_Button},
    {"public.kavri.platform.customColors.primaryButtonTextColor", Color::Primary_Button_Text},
    {"public.kavri.platform.customColors.primaryButtonPressedColor", Color::Primary_Button_Pressed},
    {"public.kavri.platform.customColors.outlineFramesColor", Color::Outline_Frames},
    {"public.kavri.platform.customColors.outerfillFramesColor", Color::Outerfill_Frames},
    {"public.kavri.platform.customColors.primaryTrackingColor", Color::Primary_Tracking},
    {"public.kavri.platform.customColors.primaryIllustrationsColor", Color::Primary_Illustrations},
    {"public.kavri.platform.customColors.secondaryButtonOutlineColor", Color::Secondary_Button_Outline},
    {"public.kavri.platform.customColors.secondaryButtonTextColor", Color::Secondary_Button_Text},
    {"public.kavri.platform.customColors.buttonDisabledColor", Color::Button_Disabled},
};

constexpr const char* kButtonRadiusKey = "public.kavri.platform.button.corner.radius";

// Accepts only hexadecimal digits after at most one leading '#': "#00FF00" gives 0xFF00, while
// "0x12" (stops at 'x'), "12G", "-1", "#", "##1" and texts too long for 64 bits give nothing.
std::optional<uint64_t> parseHexColor(std::string text) {
    if (!text.empty() && text.front() == '#') text.erase(0, 1);
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value, 16);
    // The empty test comes after stripping, so a lone "#" is rejected; stop != end rejects any
    // trailing non-digit.
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

}  // namespace

const std::map<Color, uint64_t>& KavriStyle::defaultColors() {
    // Lists all 27 roles, and setColor and reset only overwrite entries, so the table keeps an
    // entry for every role.
    static const std::map<Color, uint64_t> defaults{
        {Color::Primary, 0xEB5F28},
        {Color::Secondary, 0xFFB43C},
        {Color::Teriary, 0x141E73},
        {Color::Accent, 0x41C3CD},
        {Color::Background, 0x0F2846},
        {Color::Gray, 0x5F5F5F},
        {Color::Gray1, 0x878787},
        {Color::Gray2, 0xB9B9B9},
        {Color::Gray3, 0xEBEBEB},
        {Color::Confirmation, 0x28EBCA},
        {Color::Error, 0xD20A32},
        {Color::White, 0xFFFFFF},
        {Color::Text, 0x1D1D1D},
        {Color::CheckboxSelected, 0x6FCD0F},
        {Color::Primary_Header, 0x1D1D1D},
        {Color::Primary_Button, 0xFF6B40},
        {Color::Primary_Button_Text, 0xFFFFFF},
        {Color::Primary_Button_Pressed, 0xB4501E},
        {Color::Outline_Frames, 0xEB5F28},
        {Color::Outerfill_Frames, 0x26000000},
        {Color::Primary_Tracking, 0xEB5F28},
        {Color::Primary_Illustrations, 0xEB5F28},
        {Color::Secondary_Button_Outline, 0x878787},
        {Color::Secondary_Button_Text, 0x878787},
        {Color::Button_Disabled, 0xB9B9B9},
        {Color::Primary_Dark, 0xB4501E},
        {Color::Message, 0xF4F4F4},
    };
    return defaults;
}

const std::map<Color, uint64_t>& KavriStyle::colors() {
    return colorTable();
}

const std::map<Color, Color>& KavriStyle::defaultColorDictionary() {
    // A role mapped to itself keeps the colour it already shows when the server leaves it out,
    // stored again as its 24-bit value.
    static const std::map<Color, Color> bases{
        {Color::Primary_Header, Color::Primary_Header},   {Color::Primary_Button, Color::Primary_Button},
        {Color::Primary_Button_Text, Color::White},       {Color::Primary_Button_Pressed, Color::Primary_Dark},
        {Color::Outline_Frames, Color::Primary},          {Color::Outerfill_Frames, Color::Outerfill_Frames},
        {Color::Primary_Tracking, Color::Primary},        {Color::Primary_Illustrations, Color::Primary},
        {Color::Secondary_Button_Outline, Color::Gray1},  {Color::Secondary_Button_Text, Color::Gray1},
        {Color::Button_Disabled, Color::Button_Disabled},
    };
    return bases;
}

std::optional<double> KavriStyle::cornerRadiusOfButton() {
    return buttonRadius();
}

void KavriStyle::setColor(Color role, uint64_t value) {
    colorTable()[role] = value;
}

void KavriStyle::reset() {
    colorTable() = defaultColors();
    buttonRadius() = KAVRI_BUTTON_ROUNDED_RADIUS;
}

void KavriStyle::setCornerRadiusOfButton(std::optional<double> radius) {
    buttonRadius() = radius;
}

double KavriStyle::buttonCornerRadius(double height) {
    const auto& radius = buttonRadius();
    // Without a server radius the default 25 is returned, whatever the height.
    if (!radius) return KAVRI_BUTTON_ROUNDED_RADIUS;
    const double half = height * 0.5;
    // With height 40 the limit is 20: radius 12 gives 12, radius 30 gives 20, radius -3 gives 0;
    // NaN fails every comparison and also gives 0.
    if (*radius >= 0 && *radius <= half) return *radius;
    if (*radius > half) return half;
    return 0;  // negative, or not a number
}

platform::Color KavriStyle::color(Color role) {
    auto found = colorTable().find(role);
    // A new platform colour is built from the stored value on each call.
    return found == colorTable().end() ? platform::Color::gray() : UIColorExtension::fromHex(found->second);
}

uint64_t KavriStyle::shownValue(Color role) {
    // Round-trips the value through a colour, so the result is what the role actually shows.
    return static_cast<uint64_t>(UIColorExtension::toHex(color(role)));
}

void KavriStyle::configure() {
    for (const auto& [key, path] : KavriFontAssets::fontURLs()) {
        // A file that fails to register leaves the face's name as it was, so toFont may fall back
        // to the system font.
        if (auto name = UIFontExtension::registerFont(path)) KavriFontAssets::setFontName(*name, key);
    }
}

KavriStyle::Customization KavriStyle::customizationOf(const nlohmann::json& customizations) {
    Customization customization;
    // A non-object gives an empty Customization, with no colours and no radius.
    if (!customizations.is_object()) return customization;
    for (const auto& [key, role] : kColorKeyMap) {
        auto found = customizations.find(key);
        // Only strings are parsed: a colour sent as a number is skipped, like a missing key.
        if (found == customizations.end() || !found->is_string()) continue;
        if (auto value = parseHexColor(found->get<std::string>())) customization.colors[role] = *value;
    }
    auto radius = customizations.find(kButtonRadiusKey);
    // is_number accepts integers too, so 12 reads as 12.0; a radius sent as text is ignored.
    if (radius != customizations.end() && radius->is_number())
        customization.cornerRadiusOfButton = radius->get<double>();
    return customization;
}

void KavriStyle::apply(const Customization& customization) {
    // The table is not cleared first, so roles neither sent nor listed in defaultColorDictionary,
    // such as Secondary, keep their current values; reset() must come first for them to return to
    // the defaults.
    for (const auto& [role, value] : customization.colors) setColor(role, value);
    // Alpha does not reach a stored value, so the darker role simply takes Primary's value.
    setColor(Color::Primary_Dark, shownValue(Color::Primary));
    // An absent radius replaces any earlier one with nothing, so buttonCornerRadius falls back to
    // 25.
    setCornerRadiusOfButton(customization.cornerRadiusOfButton);
    // No base is itself filled in here, so the order of the roles does not matter.
    for (const auto& [role, base] : defaultColorDictionary()) {
        if (!customization.colors.contains(role)) setColor(role, shownValue(base));
    }
}

void KavriStyle::applyCustomization(const nlohmann::json& customizations) {
    // Unlike apply(customizationOf(...)), a non-object changes nothing here: Primary_Dark is not
    // updated, the radius is not replaced and no roles are derived.
    if (!customizations.is_object()) return;
    apply(customizationOf(customizations));
}

}  // namespace kavri
