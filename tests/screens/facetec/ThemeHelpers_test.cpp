/*
 * Checks the session look that ThemeHelpers builds for named themes against expected values.
 * KavriStyle and the main screen's device profile are global inputs, and each test resets them.
 * Every expected value passes through one of the show overloads, so a mismatch prints readable
 * colours, fonts, images and gradients. The Pseudo-Fullscreen test builds a table of Field entries
 * for each screen class and reads every field from both the normal and the low-light
 * customization. Further tests cover the button radius limits, the vendor defaults for unknown
 * names, and the other named themes.
 */
#include "screens/facetec/ThemeHelpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/GradientLayer.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Screen.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {
namespace {

using platform::Color;
using platform::FaceTecCustomization;

// Prints all four channels, so two colours compare equal as strings only when every channel prints
// the same.
std::string show(const Color& c) {
    std::ostringstream out;
    out << "rgba(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
    return out.str();
}
// Each colour is followed by a space, so two colours give "rgba(...) rgba(...) " with a trailing
// space. The gradient printer below relies on that space before its "at".
std::string show(const std::vector<Color>& colors) {
    std::string out;
    for (const auto& c : colors) out += show(c) + " ";
    return out;
}
// The weight is cast to int so it prints as a number whatever its underlying type; family, weight
// and point size together decide equality.
std::string show(const platform::Font& f) {
    std::ostringstream out;
    out << f.family << " " << static_cast<int>(f.weight) << " " << f.pointSize;
    return out.str();
}
// Numbers print in the default stream format, so 20.01 shows as "20.01" and 2000 as "2000"; the
// table's expected numbers are written in that form.
std::string show(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}
// Only presence is compared, "image" or "none", never the picture's content.
std::string show(const std::shared_ptr<platform::Image>& image) {
    return image ? "image" : "none";
}
// Likewise only whether a shadow is set, not its settings.
std::string show(const std::optional<platform::FaceTecShadow>& shadow) {
    return shadow ? "shadow" : "none";
}
// For a two-colour bar with stops 0 and 1 running from 0,0 to 1,0, this gives "rgba(a) rgba(b) at
// 2 stops 0 1 from 0,0 to 1,0", the exact string the feedback background expects below.
std::string show(const std::shared_ptr<platform::GradientLayer>& bar) {
    if (!bar) return "none";
    std::ostringstream out;
    out << show(bar->colors) << "at " << bar->locations.size() << " stops ";
    for (double l : bar->locations) out << l << " ";
    out << "from " << bar->startPoint.x << "," << bar->startPoint.y << " to " << bar->endPoint.x << ","
        << bar->endPoint.y;
    return out.str();
}

// Fixed colours the theme is expected to use; unlike the primary colour read inside
// pseudoFullscreenFields, they do not depend on KavriStyle.
const Color dark = Color::rgba(0.169, 0.169, 0.169);
const Color green = Color::rgba(0.235, 0.702, 0.443);
const Color light = Color::rgba(0.933, 0.965, 0.973);
const Color gray = Color::rgba(0.33, 0.33, 0.33);
// pressed differs from gray by only a little in each channel, yet a swap between them still fails
// the string compare.
const Color pressed = Color::rgba(0.337, 0.337, 0.337);

/// One field of the session look: how to read it, its value, and its value in low light when
/// that differs.
struct Field {
    // Shown in SCOPED_TRACE so a failure names the field path.
    std::string name;
    std::function<std::string(const FaceTecCustomization&)> read;
    std::string normal;
    // Left empty when the low-light look keeps the normal value; the test then compares against
    // normal.
    std::optional<std::string> lowLight = std::nullopt;
};

// Fills the first two Field members: the stringized path as the name, and a reader that applies
// show to that path. Fields that need a cast before printing, such as the cancel button location,
// are written out by hand.
#define FIELD(path) #path, [](const FaceTecCustomization& c) { return show(c.path); }

class VendorThemeTest : public ::testing::Test {
protected:
    // KavriStyle and the main screen are process-wide, so both are reset before and after every
    // test; otherwise a primary colour or profile set here would leak into later tests.
    void SetUp() override {
        KavriStyle::reset();
        platform::Screen::main().setProfile(platform::DeviceProfile::tall());
    }
    void TearDown() override {
        KavriStyle::reset();
        platform::Screen::main().setProfile(platform::DeviceProfile::tall());
    }

    /// Every value "Pseudo-Fullscreen" sets, for the screen class now chosen.
    static std::vector<Field> pseudoFullscreenFields(double retrySubtext, double readySubtext) {
        // Read when the table is built, so it picks up whatever primary colour the test set before
        // calling.
        const Color primary = KavriStyle::color(KavriStyle::Color::Primary);
        // Builds the expected string for a face and size the same way show prints a real font, so
        // expected and actual go through the same formatting.
        const auto font = [](FontFace face, double size) { return show(FontFaces::toFont(face, size)); };
        const auto bold = [&](double size) { return font(FontFace::Bold, size); };
        // Five entries carry a low-light value: the guidance foreground, the ready-screen text
        // background, the result foreground, the frame background and the oval stroke. The test
        // counts those as the expected differences.
        return {
            {FIELD(overlayCustomization.backgroundColor), show(gray)},
            {FIELD(overlayCustomization.showBrandingImage), "0"},
            {FIELD(overlayCustomization.brandingImage), "none"},
            {FIELD(resultScreenCustomization.messageFont), font(FontFace::Regular, 20.01)},
            {FIELD(feedbackCustomization.textFont), bold(20.01)},
            {FIELD(guidanceCustomization.buttonFont), bold(20.01)},
            {FIELD(guidanceCustomization.readyScreenHeaderFont), bold(24)},
            {FIELD(guidanceCustomization.retryScreenHeaderFont), bold(24)},
            {FIELD(guidanceCustomization.retryScreenSubtextFont), font(FontFace::Medium, retrySubtext)},
            {FIELD(guidanceCustomization.readyScreenSubtextFont), font(FontFace::Medium, readySubtext)},
            {FIELD(guidanceCustomization.backgroundColors), show({gray, gray})},
            {FIELD(guidanceCustomization.foregroundColor), show(light), show(gray)},
            {FIELD(guidanceCustomization.buttonTextNormalColor), show(light)},
            {FIELD(guidanceCustomization.buttonBackgroundNormalColor), show(primary)},
            {FIELD(guidanceCustomization.buttonTextHighlightColor), show(light)},
            {FIELD(guidanceCustomization.buttonBackgroundHighlightColor), show(pressed)},
            {FIELD(guidanceCustomization.buttonTextDisabledColor), show(light)},
            {FIELD(guidanceCustomization.buttonBackgroundDisabledColor), show(primary)},
            {FIELD(guidanceCustomization.buttonBorderColor), show(Color::clear())},
            {FIELD(guidanceCustomization.buttonBorderWidth), "0"},
            {FIELD(guidanceCustomization.buttonCornerRadius), "25"},
            {FIELD(guidanceCustomization.buttonRelativeWidth), "1"},
            {FIELD(guidanceCustomization.readyScreenOvalFillColor), show(Color::clear())},
            {FIELD(guidanceCustomization.readyScreenTextBackgroundColor), show(light), show(gray)},
            {FIELD(guidanceCustomization.readyScreenTextBackgroundCornerRadius), "5"},
            {FIELD(guidanceCustomization.retryScreenImageBorderColor), show(dark)},
            {FIELD(guidanceCustomization.retryScreenImageBorderWidth), "2"},
            {FIELD(guidanceCustomization.retryScreenImageCornerRadius), "10"},
            {FIELD(guidanceCustomization.retryScreenOvalStrokeColor), show(light)},
            {FIELD(guidanceCustomization.retryScreenSlideshowInterval), "2000"},
            {FIELD(guidanceCustomization.enableRetryScreenSlideshowShuffle), "1"},
            {FIELD(guidanceCustomization.enableRetryScreenBulletedInstructions), "1"},
            // The host application of the tests ships none of the images looked up there.
            {FIELD(guidanceCustomization.cameraPermissionsScreenImage), "none"},
            {FIELD(idScanCustomization.showSelectionScreenBrandingImage), "0"},
            {FIELD(idScanCustomization.selectionScreenBrandingImage), "none"},
            {FIELD(idScanCustomization.selectionScreenBackgroundColors), show({light, light})},
            {FIELD(idScanCustomization.reviewScreenBackgroundColors), show({light, light})},
            {FIELD(idScanCustomization.captureScreenForegroundColor), show(dark)},
            {FIELD(idScanCustomization.reviewScreenForegroundColor), show(dark)},
            {FIELD(idScanCustomization.selectionScreenForegroundColor), show(dark)},
            {FIELD(idScanCustomization.captureScreenFocusMessageTextColor), show(pressed)},
            {FIELD(idScanCustomization.buttonTextNormalColor), show(light)},
            {FIELD(idScanCustomization.buttonBackgroundNormalColor), show(dark)},
            {FIELD(idScanCustomization.buttonTextHighlightColor), show(light)},
            {FIELD(idScanCustomization.buttonBackgroundHighlightColor), show(pressed)},
            {FIELD(idScanCustomization.buttonTextDisabledColor), show(light)},
            {FIELD(idScanCustomization.buttonBackgroundDisabledColor), show(dark)},
            {FIELD(idScanCustomization.buttonBorderColor), show(Color::clear())},
            {FIELD(idScanCustomization.buttonBorderWidth), "0"},
            {FIELD(idScanCustomization.buttonCornerRadius), "30"},
            {FIELD(idScanCustomization.buttonRelativeWidth), "1"},
            {FIELD(idScanCustomization.captureScreenTextBackgroundColor), show(light)},
            {FIELD(idScanCustomization.captureScreenTextBackgroundBorderColor), show(dark)},
            {FIELD(idScanCustomization.captureScreenTextBackgroundBorderWidth), "2"},
            {FIELD(idScanCustomization.captureScreenTextBackgroundCornerRadius), "5"},
            {FIELD(idScanCustomization.reviewScreenTextBackgroundColor), show(light)},
            {FIELD(idScanCustomization.reviewScreenTextBackgroundBorderColor), show(dark)},
            {FIELD(idScanCustomization.reviewScreenTextBackgroundBorderWidth), "2"},
            {FIELD(idScanCustomization.reviewScreenTextBackgroundCornerRadius), "5"},
            {FIELD(idScanCustomization.captureScreenBackgroundColor), show(light)},
            {FIELD(idScanCustomization.captureFrameStrokeColor), show(dark)},
            {FIELD(idScanCustomization.captureFrameStrokeWith), "2"},
            {FIELD(idScanCustomization.captureFrameCornerRadius), "12"},
            {FIELD(idScanCustomization.activeTorchButtonImage), "none"},
            {FIELD(idScanCustomization.inactiveTorchButtonImage), "none"},
            {FIELD(resultScreenCustomization.backgroundColors), show({gray, gray})},
            {FIELD(resultScreenCustomization.foregroundColor), show(light), show(gray)},
            {FIELD(resultScreenCustomization.activityIndicatorColor), show(light)},
            // The framework's own pictures are found.
            {FIELD(resultScreenCustomization.customActivityIndicatorImage), "image"},
            {FIELD(resultScreenCustomization.customActivityIndicatorRotationInterval), "10000"},
            {FIELD(resultScreenCustomization.resultAnimationBackgroundColor), show(green)},
            {FIELD(resultScreenCustomization.resultAnimationForegroundColor), show(Color::clear())},
            {FIELD(resultScreenCustomization.resultAnimationSuccessBackgroundImage), "image"},
            {FIELD(resultScreenCustomization.resultAnimationUnsuccessBackgroundImage), "none"},
            {FIELD(resultScreenCustomization.showUploadProgressBar), "0"},
            {FIELD(resultScreenCustomization.uploadProgressTrackColor), show(dark.withAlphaComponent(0.2))},
            {FIELD(resultScreenCustomization.uploadProgressFillColor), show(green)},
            {FIELD(feedbackCustomization.backgroundColor), show(Color::black().withAlphaComponent(0.8)) + " " +
                                                               show(Color::black().withAlphaComponent(0.8)) +
                                                               " at 2 stops 0 1 from 0,0 to 1,0"},
            {FIELD(feedbackCustomization.textColor), show(light)},
            {FIELD(feedbackCustomization.cornerRadius), "5"},
            {FIELD(feedbackCustomization.shadow), "none"},
            {FIELD(feedbackCustomization.relativeWidth), "1"},
            {FIELD(frameCustomization.backgroundColor), show(gray), show(Color::black())},
            {FIELD(frameCustomization.borderColor), show(dark)},
            {FIELD(frameCustomization.borderWidth), "0"},
            {FIELD(frameCustomization.cornerRadius), "0"},
            {FIELD(frameCustomization.shadow), "none"},
            {FIELD(ovalCustomization.strokeColor), show(light), show(gray)},
            {FIELD(ovalCustomization.progressColor1), show(primary.withAlphaComponent(0.7))},
            {FIELD(ovalCustomization.progressColor2), show(primary.withAlphaComponent(0.7))},
            {"cancelButtonCustomization.customImage",
             [](const FaceTecCustomization& c) { return show(c.cancelButtonCustomization.customImage); }, "image"},
            {"cancelButtonCustomization.location",
             [](const FaceTecCustomization& c) { return show(static_cast<int>(c.cancelButtonCustomization.location)); },
             "0"},
        };
    }
};

// For each of three device profiles, the test builds both looks, checks every field in the table
// and counts the fields whose printed values differ. Only the subtext font sizes change with the
// profile; for example, the small profile expects 14 and 20.
TEST_F(VendorThemeTest, PseudoFullscreenSetsEveryFieldAndItsLowLightVariantDiffersInFive) {
    // A known primary colour fixes the table's primary-based expectations, such as button
    // backgrounds and oval progress colours.
    KavriStyle::setColor(KavriStyle::Color::Primary, 0x1E64C8);
    struct ScreenClass {
        platform::DeviceProfile profile;
        double retrySubtext;
        double readySubtext;
    };
    for (const auto& screen :
         {ScreenClass{platform::DeviceProfile::small(), 14, 20}, ScreenClass{platform::DeviceProfile::medium(), 16, 22},
          ScreenClass{platform::DeviceProfile::tall(), 18, 24}}) {
        // The profile is set before building because the expected subtext sizes depend on the
        // screen class in effect when the customization is built.
        platform::Screen::main().setProfile(screen.profile);
        const auto normal = ThemeHelpers::getCustomizationForTheme("Pseudo-Fullscreen");
        const auto lowLight = ThemeHelpers::getLowLightCustomizationForTheme("Pseudo-Fullscreen");
        // ASSERT stops the test if Pseudo-Fullscreen offers no low-light look, since value() below
        // would otherwise throw.
        ASSERT_TRUE(lowLight);
        int differences = 0;
        for (const auto& field : pseudoFullscreenFields(screen.retrySubtext, screen.readySubtext)) {
            SCOPED_TRACE(field.name + " on " + screen.profile.name);
            EXPECT_EQ(field.read(normal), field.normal);
            // value_or falls back to the normal expectation for fields whose low-light value is
            // the same.
            EXPECT_EQ(field.read(lowLight.value()), field.lowLight.value_or(field.normal));
            // Compares the two printed values directly, so a field that differs in low light is
            // counted even if the table expects it equal.
            differences += field.read(normal) != field.read(lowLight.value());
        }
        // Five is the number of Field entries that have a lowLight value.
        EXPECT_EQ(differences, 5);
    }
}

// Each case sets the theme's button corner radius and reads the Pseudo-Fullscreen guidance button
// radius. Values above 25 are held at 25, 12.7 gives 12, negatives and NaN give 0, and no theme
// radius gives 25.
TEST_F(VendorThemeTest, GuidanceButtonRadiusFollowsTheThemeWithinTheSessionsRange) {
    struct Case {
        std::optional<double> themeRadius;
        int expected;
    };
    // NaN sits with the ordinary values because every comparison with NaN is false; the session
    // still expects 0 for it.
    for (const auto& c : {Case{40, 25}, Case{12.7, 12}, Case{-3, 0}, Case{std::nullopt, 25}, Case{0, 0}, Case{25, 25},
                          Case{std::nan(""), 0}}) {
        KavriStyle::setCornerRadiusOfButton(c.themeRadius);
        // std::to_string prints six decimals, so the trace reads "12.700000" for 12.7.
        SCOPED_TRACE(c.themeRadius ? std::to_string(*c.themeRadius) : "none");
        EXPECT_EQ(ThemeHelpers::getCustomizationForTheme("Pseudo-Fullscreen").guidanceCustomization.buttonCornerRadius,
                  c.expected);
    }
}

// Compares only four fields against a default-constructed customization, which is enough to tell a
// themed look from the defaults.
TEST_F(VendorThemeTest, UnknownNamesAndTheVendorThemeGiveTheVendorDefaults) {
    const FaceTecCustomization defaults;
    const auto same = [&](const FaceTecCustomization& c) {
        return c.overlayCustomization.backgroundColor == defaults.overlayCustomization.backgroundColor &&
               c.guidanceCustomization.buttonCornerRadius == defaults.guidanceCustomization.buttonCornerRadius &&
               c.frameCustomization.backgroundColor == defaults.frameCustomization.backgroundColor &&
               c.ovalCustomization.strokeColor == defaults.ovalCustomization.strokeColor;
    };
    // "FaceTec Theme" gives the defaults and has no low-light look at all, while an unlisted name
    // like "Neon" gives the defaults for both looks.
    EXPECT_TRUE(same(ThemeHelpers::getCustomizationForTheme("FaceTec Theme")));
    EXPECT_FALSE(ThemeHelpers::getLowLightCustomizationForTheme("FaceTec Theme"));
    EXPECT_TRUE(same(ThemeHelpers::getCustomizationForTheme("Neon")));
    ASSERT_TRUE(ThemeHelpers::getLowLightCustomizationForTheme("Neon"));
    EXPECT_TRUE(same(*ThemeHelpers::getLowLightCustomizationForTheme("Neon")));
}

// Checks a few marks of each named theme's own look: the guidance button radius, whether the
// overlay shows its branding image, and the cancel button's corner.
TEST_F(VendorThemeTest, TheFurtherThemesHaveTheirOwnLookAndLowLightWhereTheyOfferOne) {
    struct Case {
        std::string theme;
        int buttonRadius;
        bool brandingShown;
        bool lowLight;
        FaceTecCustomization::CancelButtonLocation cancel;
    };
    using Location = FaceTecCustomization::CancelButtonLocation;
    for (const auto& c :
         {Case{"Well-Rounded", 30, false, false, Location::topLeft},
          Case{"Bitcoin Exchange", 5, true, true, Location::topLeft}, Case{"eKYC", 8, true, false, Location::topRight},
          Case{"Sample Bank", 2, true, true, Location::topLeft}}) {
        SCOPED_TRACE(c.theme);
        const auto normal = ThemeHelpers::getCustomizationForTheme(c.theme);
        EXPECT_EQ(normal.guidanceCustomization.buttonCornerRadius, c.buttonRadius);
        EXPECT_EQ(normal.overlayCustomization.showBrandingImage, c.brandingShown);
        EXPECT_EQ(normal.cancelButtonCustomization.location, c.cancel);
        const auto lowLight = ThemeHelpers::getLowLightCustomizationForTheme(c.theme);
        // ASSERT_EQ keeps the low-light checks off a theme that should have none; where one
        // exists, its frame background must differ from the normal one.
        ASSERT_EQ(lowLight.has_value(), c.lowLight);
        if (lowLight) {
            EXPECT_NE(lowLight->frameCustomization.backgroundColor, normal.frameCustomization.backgroundColor);
        }
    }
}

}  // namespace
}  // namespace kavri
