#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Color.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/GradientLayer.hpp"
#include "platform/ui/Image.hpp"

namespace kavri::platform {

/// A drop shadow of the face-liveness session's panels.
struct FaceTecShadow {
    Color color = Color::black();
    double opacity = 0.5;
    double radius = 4;
    Size offset{0, 2};
};

/// The look of the face-liveness session's screens, grouped as the session draws them. A new
/// object holds the session's own defaults; every value is plain data, so a customisation is
/// copied into the SDK when it is set and later changes to the caller's copy have no effect.
struct FaceTecCustomization {
    /// The full-screen backdrop behind the session's frame.
    struct Overlay {
        Color backgroundColor = Color::white(0.1);
        bool showBrandingImage = true;
        std::shared_ptr<Image> brandingImage;
    };
    /// The ready and retry screens and their button.
    struct Guidance {
        Font buttonFont = Font::boldSystemFont(18);
        Font readyScreenHeaderFont = Font::boldSystemFont(22);
        Font readyScreenSubtextFont = Font::systemFont(18);
        Font retryScreenHeaderFont = Font::boldSystemFont(22);
        Font retryScreenSubtextFont = Font::systemFont(16);
        std::vector<Color> backgroundColors{Color::whiteColor(), Color::whiteColor()};
        Color foregroundColor = Color::black();
        Color buttonTextNormalColor = Color::whiteColor();
        Color buttonBackgroundNormalColor = Color::black();
        Color buttonTextHighlightColor = Color::whiteColor();
        Color buttonBackgroundHighlightColor = Color::white(0.3);
        Color buttonTextDisabledColor = Color::white(0.8);
        Color buttonBackgroundDisabledColor = Color::white(0.5);
        Color buttonBorderColor = Color::clear();
        double buttonBorderWidth = 0;
        int buttonCornerRadius = 8;
        double buttonRelativeWidth = 1.0;
        Color readyScreenOvalFillColor = Color::clear();
        Color readyScreenTextBackgroundColor = Color::whiteColor();
        double readyScreenTextBackgroundCornerRadius = 4;
        Color retryScreenImageBorderColor = Color::black();
        double retryScreenImageBorderWidth = 1;
        double retryScreenImageCornerRadius = 4;
        Color retryScreenOvalStrokeColor = Color::whiteColor();
        /// Milliseconds between two example pictures of the retry screen.
        int retryScreenSlideshowInterval = 1500;
        bool enableRetryScreenSlideshowShuffle = false;
        bool enableRetryScreenBulletedInstructions = false;
        std::shared_ptr<Image> cameraPermissionsScreenImage;
    };
    /// The document-scan screens (selection, capture, review).
    struct IdScan {
        bool showSelectionScreenBrandingImage = true;
        std::shared_ptr<Image> selectionScreenBrandingImage;
        std::vector<Color> selectionScreenBackgroundColors{Color::whiteColor(), Color::whiteColor()};
        std::vector<Color> reviewScreenBackgroundColors{Color::whiteColor(), Color::whiteColor()};
        Color captureScreenForegroundColor = Color::black();
        Color reviewScreenForegroundColor = Color::black();
        Color selectionScreenForegroundColor = Color::black();
        Color captureScreenFocusMessageTextColor = Color::white(0.3);
        Color buttonTextNormalColor = Color::whiteColor();
        Color buttonBackgroundNormalColor = Color::black();
        Color buttonTextHighlightColor = Color::whiteColor();
        Color buttonBackgroundHighlightColor = Color::white(0.3);
        Color buttonTextDisabledColor = Color::white(0.8);
        Color buttonBackgroundDisabledColor = Color::white(0.5);
        Color buttonBorderColor = Color::clear();
        double buttonBorderWidth = 0;
        double buttonCornerRadius = 8;
        double buttonRelativeWidth = 1.0;
        Color captureScreenTextBackgroundColor = Color::whiteColor();
        Color captureScreenTextBackgroundBorderColor = Color::black();
        double captureScreenTextBackgroundBorderWidth = 0;
        double captureScreenTextBackgroundCornerRadius = 4;
        Color reviewScreenTextBackgroundColor = Color::whiteColor();
        Color reviewScreenTextBackgroundBorderColor = Color::black();
        double reviewScreenTextBackgroundBorderWidth = 0;
        double reviewScreenTextBackgroundCornerRadius = 4;
        Color captureScreenBackgroundColor = Color::whiteColor();
        Color captureFrameStrokeColor = Color::black();
        double captureFrameStrokeWith = 2;
        double captureFrameCornerRadius = 8;
        std::shared_ptr<Image> activeTorchButtonImage;
        std::shared_ptr<Image> inactiveTorchButtonImage;
    };
    /// The screen shown while a scan is judged, and its end animation.
    struct ResultScreen {
        Font messageFont = Font::systemFont(18);
        std::vector<Color> backgroundColors{Color::whiteColor(), Color::whiteColor()};
        Color foregroundColor = Color::black();
        Color activityIndicatorColor = Color::black();
        std::shared_ptr<Image> customActivityIndicatorImage;
        /// Milliseconds per turn of the custom activity indicator.
        int customActivityIndicatorRotationInterval = 1000;
        Color resultAnimationBackgroundColor = Color::black();
        Color resultAnimationForegroundColor = Color::whiteColor();
        std::shared_ptr<Image> resultAnimationSuccessBackgroundImage;
        std::shared_ptr<Image> resultAnimationUnsuccessBackgroundImage;
        bool showUploadProgressBar = true;
        Color uploadProgressTrackColor = Color::white(0, 0.2);
        Color uploadProgressFillColor = Color::black();
    };
    /// The bar of hints above the face frame.
    struct Feedback {
        Font textFont = Font::systemFont(18);
        /// None draws the bar without a background.
        std::shared_ptr<GradientLayer> backgroundColor;
        Color textColor = Color::whiteColor();
        double cornerRadius = 4;
        std::optional<FaceTecShadow> shadow = FaceTecShadow{};
        double relativeWidth = 1.0;
    };
    /// The panel that holds the camera picture.
    struct Frame {
        Color backgroundColor = Color::whiteColor();
        Color borderColor = Color::black();
        double borderWidth = 0;
        double cornerRadius = 12;
        std::optional<FaceTecShadow> shadow = FaceTecShadow{};
    };
    /// The oval the user puts the face into, and its progress ring.
    struct Oval {
        Color strokeColor = Color::whiteColor();
        Color progressColor1 = Color::black();
        Color progressColor2 = Color::black();
    };
    enum class CancelButtonLocation { topLeft = 0, topRight = 1, disabled = 2 };
    struct CancelButton {
        std::shared_ptr<Image> customImage;
        CancelButtonLocation location = CancelButtonLocation::topLeft;
    };

    Overlay overlayCustomization;
    Guidance guidanceCustomization;
    IdScan idScanCustomization;
    ResultScreen resultScreenCustomization;
    Feedback feedbackCustomization;
    Frame frameCustomization;
    Oval ovalCustomization;
    CancelButton cancelButtonCustomization;
};

}  // namespace kavri::platform
