/*
 * Builds the vendor session's customization for a named theme. getCustomizationForTheme starts
 * from the vendor's defaults and applies one of two recipes. Pseudo-Fullscreen sets fonts, colours
 * and images group by group from fixed colours and the style's primary colour. The other four
 * themes share applyPalette and differ only in a Palette of colours, a button radius, an image
 * prefix and a cancel-button corner. getLowLightCustomizationForTheme builds the normal theme and
 * then applies the same recipe again with darker settings. Images come from the host application's
 * bundle or from the framework's resources, and are null when absent.
 */
#include "screens/facetec/ThemeHelpers.hpp"

#include <memory>
#include <vector>

#include "platform/foundation/Bundle.hpp"
#include "platform/ui/GradientLayer.hpp"
#include "platform/ui/Image.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/extension/UIImageGifExtension.hpp"
#include "theme/helper/KavriBundleHelper.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

using platform::Color;
using platform::FaceTecCustomization;
using platform::Image;

// Theme names are matched exactly, including case and spaces; any other name leaves the vendor's
// defaults untouched.
constexpr const char* pseudoFullscreen = "Pseudo-Fullscreen";
constexpr const char* wellRounded = "Well-Rounded";
constexpr const char* bitcoinExchange = "Bitcoin Exchange";
constexpr const char* eKyc = "eKYC";
constexpr const char* sampleBank = "Sample Bank";

// The framework's resources of the result screen.
constexpr const char* activityIndicatorGif = "kavri_ic_head_small";
constexpr const char* successImage = "KAVRI_Confirmation";
constexpr const char* unsuccessImage = "facetec_result_circle";

// Fixed colours used only by Pseudo-Fullscreen; the palette themes bring their own.
const Color dark = Color::rgba(0.169, 0.169, 0.169);
const Color green = Color::rgba(0.235, 0.702, 0.443);
const Color light = Color::rgba(0.933, 0.965, 0.973);
const Color gray = Color::rgba(0.33, 0.33, 0.33);
const Color pressed = Color::rgba(0.337, 0.337, 0.337);

// Read from the style at each call, so a theme built after the style changes picks up the new
// primary colour.
Color primary() {
    return KavriStyle::color(KavriStyle::Color::Primary);
}

platform::Font font(FontFace face, double size) {
    return FontFaces::toFont(face, size);
}

// A size by screen class: small, medium, other.
double bySize(double small, double medium, double other) {
    // The small class is checked first: bySize(14, 16, 18) gives 14 on a small phone, 16 on a
    // medium one and 18 on any other screen.
    if (UIScreenExtension::isSmallPhoneScreen()) return small;
    return UIScreenExtension::isMediumPhoneScreen() ? medium : other;
}

// An image the host application ships; none when it does not.
std::shared_ptr<Image> applicationImage(const std::string& name) {
    // The bundle lookup yields no path for a missing image, and then no file is read.
    const auto path = platform::Bundle::main().imagePath(name);
    return path ? Image::fromFile(path->string()) : nullptr;
}

std::shared_ptr<Image> frameworkImage(const std::string& name) {
    return KavriBundleHelper::shared().image(name);
}

// Two stops of translucent black, left to right.
std::shared_ptr<platform::GradientLayer> barGradient() {
    // Both stops are the same 80 percent opaque black, so the bar is flat; the points run it
    // horizontally from the left edge to the right.
    auto gradient = std::make_shared<platform::GradientLayer>();
    gradient->colors = {Color::black().withAlphaComponent(0.8), Color::black().withAlphaComponent(0.8)};
    gradient->locations = {0, 1};
    gradient->startPoint = {0, 0};
    gradient->endPoint = {1, 0};
    return gradient;
}

/// The framework's own look; `lowLight` darkens the texts, the frame and the oval.
void applyPseudoFullscreen(FaceTecCustomization& customization, bool lowLight) {
    // Every group is written here on top of the vendor's defaults, and each call sets the same
    // fields, so calling it twice (normal, then low light) leaves only the last call's values.
    auto& overlay = customization.overlayCustomization;
    overlay.backgroundColor = gray;
    overlay.showBrandingImage = false;
    // No branding on the overlay: the image is cleared as well as hidden.
    overlay.brandingImage = nullptr;

    customization.resultScreenCustomization.messageFont = font(FontFace::Regular, 20.01);
    customization.feedbackCustomization.textFont = font(FontFace::Bold, 20.01);

    auto& guidance = customization.guidanceCustomization;
    guidance.buttonFont = font(FontFace::Bold, 20.01);
    guidance.readyScreenHeaderFont = font(FontFace::Bold, 24);
    guidance.retryScreenHeaderFont = font(FontFace::Bold, 24);
    // The subtexts scale with the screen class, while the headers stay at 24.
    guidance.retryScreenSubtextFont = font(FontFace::Medium, bySize(14, 16, 18));
    guidance.readyScreenSubtextFont = font(FontFace::Medium, bySize(20, 22, 24));
    guidance.backgroundColors = {gray, gray};
    // In low light the text colour becomes the same gray as the background, and so does the ready
    // screen's text background below.
    guidance.foregroundColor = lowLight ? gray : light;
    guidance.buttonTextNormalColor = light;
    guidance.buttonBackgroundNormalColor = primary();
    guidance.buttonTextHighlightColor = light;
    guidance.buttonBackgroundHighlightColor = pressed;
    guidance.buttonTextDisabledColor = light;
    guidance.buttonBackgroundDisabledColor = primary();
    guidance.buttonBorderColor = Color::clear();
    guidance.buttonBorderWidth = 0;
    // The radius comes from the style through guidanceButtonCornerRadius rather than a literal,
    // unlike the ID-scan button's 30.
    guidance.buttonCornerRadius = ThemeHelpers::guidanceButtonCornerRadius();
    guidance.buttonRelativeWidth = 1.0;
    guidance.readyScreenOvalFillColor = Color::clear();
    guidance.readyScreenTextBackgroundColor = lowLight ? gray : light;
    guidance.readyScreenTextBackgroundCornerRadius = 5;
    guidance.retryScreenImageBorderColor = dark;
    guidance.retryScreenImageBorderWidth = 2;
    guidance.retryScreenImageCornerRadius = 10;
    guidance.retryScreenOvalStrokeColor = light;
    guidance.retryScreenSlideshowInterval = 2000;
    guidance.enableRetryScreenSlideshowShuffle = true;
    guidance.enableRetryScreenBulletedInstructions = true;
    // Null when the host ships no such image, as with every applicationImage call.
    guidance.cameraPermissionsScreenImage = applicationImage("camera_shutter_black");

    auto& idScan = customization.idScanCustomization;
    idScan.showSelectionScreenBrandingImage = false;
    idScan.selectionScreenBrandingImage = nullptr;
    idScan.selectionScreenBackgroundColors = {light, light};
    idScan.reviewScreenBackgroundColors = {light, light};
    idScan.captureScreenForegroundColor = dark;
    idScan.reviewScreenForegroundColor = dark;
    idScan.selectionScreenForegroundColor = dark;
    idScan.captureScreenFocusMessageTextColor = pressed;
    idScan.buttonTextNormalColor = light;
    idScan.buttonBackgroundNormalColor = dark;
    idScan.buttonTextHighlightColor = light;
    idScan.buttonBackgroundHighlightColor = pressed;
    idScan.buttonTextDisabledColor = light;
    idScan.buttonBackgroundDisabledColor = dark;
    idScan.buttonBorderColor = Color::clear();
    idScan.buttonBorderWidth = 0;
    idScan.buttonCornerRadius = 30;
    idScan.buttonRelativeWidth = 1.0;
    idScan.captureScreenTextBackgroundColor = light;
    idScan.captureScreenTextBackgroundBorderColor = dark;
    idScan.captureScreenTextBackgroundBorderWidth = 2;
    idScan.captureScreenTextBackgroundCornerRadius = 5;
    idScan.reviewScreenTextBackgroundColor = light;
    idScan.reviewScreenTextBackgroundBorderColor = dark;
    idScan.reviewScreenTextBackgroundBorderWidth = 2;
    idScan.reviewScreenTextBackgroundCornerRadius = 5;
    idScan.captureScreenBackgroundColor = light;
    idScan.captureFrameStrokeColor = dark;
    idScan.captureFrameStrokeWith = 2;
    idScan.captureFrameCornerRadius = 12;
    idScan.activeTorchButtonImage = applicationImage("FaceTec_active_torch");
    idScan.inactiveTorchButtonImage = applicationImage("FaceTec_inactive_torch");

    auto& result = customization.resultScreenCustomization;
    result.backgroundColors = {gray, gray};
    result.foregroundColor = lowLight ? gray : light;
    result.activityIndicatorColor = light;
    result.customActivityIndicatorImage = UIImageGifExtension::gifName(activityIndicatorGif);
    result.customActivityIndicatorRotationInterval = 10000;
    result.resultAnimationBackgroundColor = green;
    result.resultAnimationForegroundColor = Color::clear();
    result.resultAnimationSuccessBackgroundImage = frameworkImage(successImage);
    // The success and unsuccess backgrounds come from different bundles, the framework's and the
    // host's; either one is null when missing.
    result.resultAnimationUnsuccessBackgroundImage = applicationImage(unsuccessImage);
    // The upload bar is hidden, but its colours are still set below.
    result.showUploadProgressBar = false;
    result.uploadProgressTrackColor = dark.withAlphaComponent(0.2);
    result.uploadProgressFillColor = green;

    auto& feedback = customization.feedbackCustomization;
    // The feedback bar uses the flat translucent gradient, with no shadow and the full relative
    // width.
    feedback.backgroundColor = barGradient();
    feedback.textColor = light;
    feedback.cornerRadius = 5;
    feedback.shadow = std::nullopt;
    feedback.relativeWidth = 1.0;

    auto& frame = customization.frameCustomization;
    // Low light turns the frame behind the oval from gray to black.
    frame.backgroundColor = lowLight ? Color::black() : gray;
    frame.borderColor = dark;
    frame.borderWidth = 0;
    frame.cornerRadius = 0;
    frame.shadow = std::nullopt;

    auto& oval = customization.ovalCustomization;
    // The oval's stroke follows the same low-light switch as the texts; its progress colours are
    // the primary colour at 70 percent opacity.
    oval.strokeColor = lowLight ? gray : light;
    oval.progressColor1 = primary().withAlphaComponent(0.7);
    oval.progressColor2 = primary().withAlphaComponent(0.7);

    customization.cancelButtonCustomization.customImage = frameworkImage("single_chevron_left_black");
    // The back chevron sits top left in this theme; the palette themes choose the corner per
    // palette.
    customization.cancelButtonCustomization.location = FaceTecCustomization::CancelButtonLocation::topLeft;
}

/// What distinguishes the further themes: one palette over every group.
struct Palette {
    // The colours, in the order the palettes below list them, are: background, foreground, accent,
    // text on the accent, accent when pressed, and the frame behind the oval.
    Color background;
    Color foreground;
    Color accent;
    Color buttonText;
    Color accentPressed;
    Color frame;
    // Used as a double for the ID-scan buttons and truncated to an int for the guidance buttons;
    // the palettes below use whole values.
    double buttonRadius;
    /// Prefix of the theme's own images in the host application; none uses no images.
    std::optional<std::string> images;
    // Defaults to top left; only the eKYC palette names top right.
    FaceTecCustomization::CancelButtonLocation cancelLocation = FaceTecCustomization::CancelButtonLocation::topLeft;
};

// The suffix is appended to the prefix: the bitcoin palette with "_logo" looks up
// "bitcoin_exchange_logo" in the host application.
std::shared_ptr<Image> themeImage(const Palette& palette, const std::string& suffix) {
    return palette.images ? applicationImage(*palette.images + suffix) : nullptr;
}

void applyPalette(FaceTecCustomization& customization, const Palette& palette) {
    // A palette with an image prefix shows its logo on the overlay and on the ID selection screen;
    // without one, both are hidden and the images are null.
    const bool branded = palette.images.has_value();
    auto& overlay = customization.overlayCustomization;
    overlay.backgroundColor = palette.background;
    overlay.showBrandingImage = branded;
    overlay.brandingImage = themeImage(palette, "_logo");

    auto& guidance = customization.guidanceCustomization;
    guidance.buttonFont = font(FontFace::Bold, 18);
    guidance.readyScreenHeaderFont = font(FontFace::Bold, 22);
    guidance.retryScreenHeaderFont = font(FontFace::Bold, 22);
    guidance.readyScreenSubtextFont = font(FontFace::Regular, 16);
    guidance.retryScreenSubtextFont = font(FontFace::Regular, 14);
    guidance.backgroundColors = {palette.background, palette.background};
    guidance.foregroundColor = palette.foreground;
    guidance.buttonTextNormalColor = palette.buttonText;
    guidance.buttonBackgroundNormalColor = palette.accent;
    guidance.buttonTextHighlightColor = palette.buttonText;
    guidance.buttonBackgroundHighlightColor = palette.accentPressed;
    guidance.buttonTextDisabledColor = palette.buttonText;
    // Disabled buttons are the accent at half opacity; normal and highlighted buttons use accent
    // and accentPressed.
    guidance.buttonBackgroundDisabledColor = palette.accent.withAlphaComponent(0.5);
    guidance.buttonCornerRadius = static_cast<int>(palette.buttonRadius);
    guidance.readyScreenTextBackgroundColor = palette.background;
    guidance.retryScreenImageBorderColor = palette.accent;
    guidance.retryScreenOvalStrokeColor = palette.accent;
    guidance.cameraPermissionsScreenImage = themeImage(palette, "_camera");

    auto& idScan = customization.idScanCustomization;
    idScan.showSelectionScreenBrandingImage = branded;
    // Reads the overlay's image set just above, so the selection screen shows the same logo
    // object.
    idScan.selectionScreenBrandingImage = overlay.brandingImage;
    idScan.selectionScreenBackgroundColors = {palette.background, palette.background};
    idScan.reviewScreenBackgroundColors = {palette.background, palette.background};
    idScan.captureScreenForegroundColor = palette.foreground;
    idScan.reviewScreenForegroundColor = palette.foreground;
    idScan.selectionScreenForegroundColor = palette.foreground;
    idScan.buttonTextNormalColor = palette.buttonText;
    idScan.buttonBackgroundNormalColor = palette.accent;
    idScan.buttonBackgroundHighlightColor = palette.accentPressed;
    idScan.buttonCornerRadius = palette.buttonRadius;
    idScan.captureScreenBackgroundColor = palette.background;
    idScan.captureFrameStrokeColor = palette.accent;
    idScan.activeTorchButtonImage = themeImage(palette, "_active_torch");
    idScan.inactiveTorchButtonImage = themeImage(palette, "_inactive_torch");

    auto& result = customization.resultScreenCustomization;
    result.messageFont = font(FontFace::Regular, 18);
    result.backgroundColors = {palette.background, palette.background};
    result.foregroundColor = palette.foreground;
    result.activityIndicatorColor = palette.accent;
    // Without a prefix, the custom activity indicator is null.
    result.customActivityIndicatorImage = themeImage(palette, "_activity_indicator");
    result.resultAnimationBackgroundColor = palette.accent;
    result.resultAnimationForegroundColor = palette.buttonText;
    result.uploadProgressFillColor = palette.accent;

    auto& feedback = customization.feedbackCustomization;
    feedback.textFont = font(FontFace::Bold, 18);
    // Only the colours are set on this bar; its stops and direction are left at the gradient
    // layer's defaults.
    auto bar = std::make_shared<platform::GradientLayer>();
    bar->colors = {palette.accent, palette.accent};
    feedback.backgroundColor = bar;
    feedback.textColor = palette.buttonText;

    // Unlike Pseudo-Fullscreen, fields outside the palette, such as border widths, shadows, the
    // slideshow and the progress bar's visibility, keep the vendor's defaults.
    customization.frameCustomization.backgroundColor = palette.frame;
    customization.frameCustomization.borderColor = palette.accent;
    customization.ovalCustomization.strokeColor = palette.accent;
    customization.ovalCustomization.progressColor1 = palette.accent.withAlphaComponent(0.7);
    customization.ovalCustomization.progressColor2 = palette.accent.withAlphaComponent(0.7);
    customization.cancelButtonCustomization.customImage = themeImage(palette, "_cancel");
    customization.cancelButtonCustomization.location = palette.cancelLocation;
}

// Well-Rounded has no image prefix, so it shows no branding and no custom images; its accent and
// foreground are the same colour.
const Palette wellRoundedPalette{Color::whiteColor(),
                                 Color::rgba(0.035, 0.71, 0.639),
                                 Color::rgba(0.035, 0.71, 0.639),
                                 Color::whiteColor(),
                                 Color::rgba(0.2, 0.8, 0.73),
                                 Color::whiteColor(),
                                 30,
                                 std::nullopt};
// Bitcoin Exchange is the only dark palette of the four: background and frame share the dark gray,
// with white text.
const Palette bitcoinPalette{Color::rgba(0.16, 0.16, 0.16),
                             Color::whiteColor(),
                             Color::rgba(0.969, 0.576, 0.102),
                             Color::whiteColor(),
                             Color::rgba(0.98, 0.69, 0.35),
                             Color::rgba(0.16, 0.16, 0.16),
                             5,
                             "bitcoin_exchange"};
// eKYC differs from the rest by its cancel button at the top right.
const Palette eKycPalette{Color::whiteColor(),
                          Color::black(),
                          Color::rgba(0.929, 0.11, 0.141),
                          Color::whiteColor(),
                          Color::rgba(0.95, 0.35, 0.37),
                          Color::whiteColor(),
                          8,
                          "ekyc",
                          FaceTecCustomization::CancelButtonLocation::topRight};
// Sample Bank's accent equals its foreground, and its radius of 2 is the smallest of the four.
const Palette sampleBankPalette{Color::whiteColor(),
                                Color::rgba(0.118, 0.227, 0.361),
                                Color::rgba(0.118, 0.227, 0.361),
                                Color::whiteColor(),
                                Color::rgba(0.25, 0.36, 0.5),
                                Color::whiteColor(),
                                2,
                                "sample_bank"};

// The low-light variants keep the accent and turn the light surfaces dark.
Palette inLowLight(Palette palette) {
    palette.background = Color::black();
    palette.foreground = Color::whiteColor();
    palette.frame = Color::black();
    return palette;
}

}  // namespace

// Computed at each call from the style; the cast drops any fraction.
int ThemeHelpers::guidanceButtonCornerRadius() {
    // The radius of a button 50 points high is held to exactly the 0...25 the session allows.
    return static_cast<int>(KavriStyle::buttonCornerRadius(2 * KavriStyle::KAVRI_BUTTON_ROUNDED_RADIUS));
}

// Starts from the vendor's defaults. The names are distinct, so at most one branch applies, and an
// unknown name returns the defaults unchanged.
FaceTecCustomization ThemeHelpers::getCustomizationForTheme(const std::string& theme) {
    FaceTecCustomization customization;
    if (theme == pseudoFullscreen) applyPseudoFullscreen(customization, false);
    if (theme == wellRounded) applyPalette(customization, wellRoundedPalette);
    if (theme == bitcoinExchange) applyPalette(customization, bitcoinPalette);
    if (theme == eKyc) applyPalette(customization, eKycPalette);
    if (theme == sampleBank) applyPalette(customization, sampleBankPalette);
    return customization;
}

std::optional<FaceTecCustomization> ThemeHelpers::getLowLightCustomizationForTheme(const std::string& theme) {
    // These three themes have no low-light variant and yield none; any other name, even an unknown
    // one, yields a customization.
    if (theme == "FaceTec Theme" || theme == wellRounded || theme == eKyc) return std::nullopt;
    // The normal theme is built first and the low-light recipe then rewrites it; because each
    // recipe sets the same fields both times, the result equals the low-light recipe applied over
    // the defaults.
    auto customization = getCustomizationForTheme(theme);
    if (theme == pseudoFullscreen) applyPseudoFullscreen(customization, true);
    if (theme == bitcoinExchange) applyPalette(customization, inLowLight(bitcoinPalette));
    if (theme == sampleBank) applyPalette(customization, inLowLight(sampleBankPalette));
    return customization;
}

}  // namespace kavri
