/*
 * Tests KavriStyle's colour table, button corner radius and server customisation. Every role has a
 * default value, and defaultColorDictionary maps some roles to a base role. The base fills a role
 * in when a customisation leaves it out or sends unusable text. applyCustomization reads string
 * colours and a numeric radius from a flat JSON object and then derives the remaining roles.
 * shownValue keeps only the low 24 bits of a stored value, and the fixture resets the static style
 * before and after each test.
 */
#include "theme/KavriStyle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

namespace kavri {
namespace {

using Color = KavriStyle::Color;

class KavriStyleTest : public ::testing::Test {
protected:
    void SetUp() override { KavriStyle::reset(); }
    void TearDown() override { KavriStyle::reset(); }
    // Stored value of a role; at() throws if the role is missing, which fails the test.
    static uint64_t value(Color role) { return KavriStyle::colors().at(role); }
};

TEST_F(KavriStyleTest, DefaultsCoverEveryRole) {
    // There is one default per role.
    EXPECT_EQ(KavriStyle::defaultColors().size(), KavriStyle::colorCount);
    EXPECT_EQ(KavriStyle::colors(), KavriStyle::defaultColors());
    EXPECT_EQ(value(Color::Primary), 0xEB5F28u);
    EXPECT_EQ(value(Color::Outerfill_Frames), 0x26000000u);
    // 0x26000000 has no bits set in the low 24, so its shown value is 0.
    EXPECT_EQ(KavriStyle::shownValue(Color::Outerfill_Frames), 0x000000u);
    EXPECT_EQ(value(Color::Message), 0xF4F4F4u);
    // Eleven roles have a base entry.
    EXPECT_EQ(KavriStyle::defaultColorDictionary().size(), 11u);
}

TEST_F(KavriStyleTest, EveryRoleInCaseOrderWithItsDefaultItsBaseAndItsFilledInValue) {
    // Per role: its default value, the base role it takes its value from when the server's
    // customisation leaves it out (none when it has no base), and its value after a customisation
    // that sets no colour at all.
    struct Row {
        Color role;
        uint64_t defaultValue;
        std::optional<Color> base;
        uint64_t filledIn;
    };
    const Row rows[] = {
        {Color::Primary, 0xEB5F28, std::nullopt, 0xEB5F28},
        {Color::Secondary, 0xFFB43C, std::nullopt, 0xFFB43C},
        {Color::Teriary, 0x141E73, std::nullopt, 0x141E73},
        {Color::Accent, 0x41C3CD, std::nullopt, 0x41C3CD},
        {Color::Background, 0x0F2846, std::nullopt, 0x0F2846},
        {Color::Gray, 0x5F5F5F, std::nullopt, 0x5F5F5F},
        {Color::Gray1, 0x878787, std::nullopt, 0x878787},
        {Color::Gray2, 0xB9B9B9, std::nullopt, 0xB9B9B9},
        {Color::Gray3, 0xEBEBEB, std::nullopt, 0xEBEBEB},
        {Color::Confirmation, 0x28EBCA, std::nullopt, 0x28EBCA},
        {Color::Error, 0xD20A32, std::nullopt, 0xD20A32},
        {Color::White, 0xFFFFFF, std::nullopt, 0xFFFFFF},
        {Color::Text, 0x1D1D1D, std::nullopt, 0x1D1D1D},
        {Color::CheckboxSelected, 0x6FCD0F, std::nullopt, 0x6FCD0F},
        {Color::Primary_Header, 0x1D1D1D, Color::Primary_Header, 0x1D1D1D},
        {Color::Primary_Button, 0xFF6B40, Color::Primary_Button, 0xFF6B40},
        {Color::Primary_Button_Text, 0xFFFFFF, Color::White, 0xFFFFFF},
        {Color::Primary_Button_Pressed, 0xB4501E, Color::Primary_Dark, 0xEB5F28},
        {Color::Outline_Frames, 0xEB5F28, Color::Primary, 0xEB5F28},
        {Color::Outerfill_Frames, 0x26000000, Color::Outerfill_Frames, 0x000000},
        {Color::Primary_Tracking, 0xEB5F28, Color::Primary, 0xEB5F28},
        {Color::Primary_Illustrations, 0xEB5F28, Color::Primary, 0xEB5F28},
        {Color::Secondary_Button_Outline, 0x878787, Color::Gray1, 0x878787},
        {Color::Secondary_Button_Text, 0x878787, Color::Gray1, 0x878787},
        {Color::Button_Disabled, 0xB9B9B9, Color::Button_Disabled, 0xB9B9B9},
        {Color::Primary_Dark, 0xB4501E, std::nullopt, 0xEB5F28},
        {Color::Message, 0xF4F4F4, std::nullopt, 0xF4F4F4},
    };
    ASSERT_EQ(std::size(rows), KavriStyle::colorCount);
    size_t bases = 0;
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        // Enum values run from 0 to colorCount-1 in row order, so each role's value equals its row
        // index.
        EXPECT_EQ(static_cast<size_t>(row.role), i) << "case order";
        EXPECT_EQ(KavriStyle::defaultColors().at(row.role), row.defaultValue) << "role " << i;
        // The shown value is the default masked to 24 bits, e.g. 0x26000000 & 0xFFFFFF = 0x000000.
        EXPECT_EQ(KavriStyle::shownValue(row.role), row.defaultValue & 0xFFFFFF) << "role " << i;
        const auto& dictionary = KavriStyle::defaultColorDictionary();
        const auto base = dictionary.find(row.role);
        // A role is in the dictionary exactly when its row names a base. That includes self-based
        // roles such as Primary_Header.
        EXPECT_EQ(base == dictionary.end() ? std::nullopt : std::optional(base->second), row.base) << "role " << i;
        bases += row.base.has_value();
    }
    // The dictionary holds no roles beyond those the rows list with a base.
    EXPECT_EQ(KavriStyle::defaultColorDictionary().size(), bases);

    // Even an empty customisation derives values. Primary_Dark, which has no base, takes Primary's
    // 0xEB5F28, and Primary_Button_Pressed, based on Primary_Dark, then gets the same value.
    // Outerfill_Frames ends at 0x000000 instead of its default 0x26000000.
    KavriStyle::applyCustomization(nlohmann::json::object());
    for (const auto& row : rows) EXPECT_EQ(value(row.role), row.filledIn) << static_cast<int>(row.role);
}

TEST_F(KavriStyleTest, ButtonCornerRadiusTable) {
    // An absent radius gives 25 at any height, even on a 10-high button. A set radius is capped at
    // half the height: 40 at height 50 gives 25, and 25 at height 30 gives 15. A negative, NaN or
    // zero radius gives 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::optional<double> radius;
        double height;
        double expected;
    };
    const Case cases[] = {
        {std::nullopt, 10, 25}, {std::nullopt, 100, 25},
        {10, 50, 10},           {40, 50, 25},
        {25, 50, 25},           {-3, 50, 0},
        {nan, 50, 0},           {0, 50, 0},
        {25, 30, 15},
    };
    for (const auto& c : cases) {
        KavriStyle::setCornerRadiusOfButton(c.radius);
        // -999 only marks an absent radius in the failure message.
        EXPECT_EQ(KavriStyle::buttonCornerRadius(c.height), c.expected)
            << (c.radius ? *c.radius : -999) << " at height " << c.height;
    }
    // reset sets an explicit 25, which is capped unlike an absent radius: at height 30 it gives
    // 15.
    KavriStyle::reset();
    EXPECT_EQ(KavriStyle::cornerRadiusOfButton(), 25.0);
    EXPECT_EQ(KavriStyle::buttonCornerRadius(30), 15);
}

TEST_F(KavriStyleTest, CustomisationSettingOnlyPrimary) {
    // Only Primary is sent, yet every role derived from it changes, including
    // Primary_Button_Pressed through Primary_Dark. Roles with another base or no base keep their
    // defaults.
    KavriStyle::applyCustomization({{"public.kavri.platform.customColors.primaryColor", "#1A2B3C"}});
    for (Color role : {Color::Primary, Color::Primary_Dark, Color::Primary_Button_Pressed, Color::Outline_Frames,
                       Color::Primary_Tracking, Color::Primary_Illustrations}) {
        EXPECT_EQ(value(role), 0x1A2B3Cu) << static_cast<int>(role);
    }
    EXPECT_EQ(value(Color::Primary_Button), 0xFF6B40u);
    EXPECT_EQ(value(Color::Primary_Button_Text), 0xFFFFFFu);
    EXPECT_EQ(value(Color::Secondary_Button_Outline), 0x878787u);
    EXPECT_EQ(value(Color::Outerfill_Frames), 0x000000u);
    EXPECT_EQ(value(Color::Message), 0xF4F4F4u);
    EXPECT_EQ(value(Color::Secondary), 0xFFB43Cu);
    // No radius in the dictionary: absent, so every button gets 25.
    EXPECT_EQ(KavriStyle::cornerRadiusOfButton(), std::nullopt);
    EXPECT_EQ(KavriStyle::buttonCornerRadius(30), 25);
}

TEST_F(KavriStyleTest, CustomisationWithoutColourKeysStillDerives) {
    // A numeric radius is accepted as 12.0. Colour derivation still runs, so Primary_Dark and
    // Primary_Button_Pressed take the default Primary.
    KavriStyle::applyCustomization({{"public.kavri.platform.button.corner.radius", 12}});
    EXPECT_EQ(value(Color::Primary_Dark), 0xEB5F28u);
    EXPECT_EQ(value(Color::Primary_Button_Pressed), 0xEB5F28u);
    EXPECT_EQ(KavriStyle::cornerRadiusOfButton(), 12.0);
}

TEST_F(KavriStyleTest, ServerSetRolesAreNotOverwrittenAndBadTextsAreSkipped) {
    // Accepted: six hex digits with or without '#'. Skipped: non-hex text, a bare '#', a number
    // given for a colour, and a string given for the radius.
    KavriStyle::applyCustomization({
        {"public.kavri.platform.customColors.primaryButtonTextColor", "123456"},
        {"public.kavri.platform.customColors.whiteColor", "#FEFEFE"},
        {"public.kavri.platform.customColors.grayColor1", "not hex"},
        {"public.kavri.platform.customColors.secondaryButtonTextColor", "#"},
        {"public.kavri.platform.customColors.outlineFramesColor", 0x112233},
        {"public.kavri.platform.button.corner.radius", "12"},
    });
    // White is set to 0xFEFEFE, but Primary_Button_Text, whose base is White, keeps the server's
    // 0x123456.
    EXPECT_EQ(value(Color::Primary_Button_Text), 0x123456u);
    EXPECT_EQ(value(Color::White), 0xFEFEFEu);
    // Gray1's text is skipped, so Gray1 keeps its default.
    EXPECT_EQ(value(Color::Gray1), 0x878787u);
    // Roles whose text was unusable are filled in from their base like roles the server left out.
    EXPECT_EQ(value(Color::Secondary_Button_Text), 0x878787u);
    EXPECT_EQ(value(Color::Outline_Frames), 0xEB5F28u);
    // The radius sent as a string is skipped, so no radius is set.
    EXPECT_EQ(KavriStyle::cornerRadiusOfButton(), std::nullopt);
}

TEST_F(KavriStyleTest, ShownValueDropsBitsAbove23) {
    EXPECT_EQ(KavriStyle::shownValue(Color::Primary), 0xEB5F28u);
    // shownValue drops the byte above bit 23, so 0xFF123456 shows as 0x123456.
    KavriStyle::setColor(Color::Primary, 0xFF123456);
    EXPECT_EQ(KavriStyle::shownValue(Color::Primary), 0x123456u);
}

}  // namespace
}  // namespace kavri
