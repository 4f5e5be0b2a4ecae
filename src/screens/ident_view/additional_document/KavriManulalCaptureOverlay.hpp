#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "screens/components/KavriLottieButton.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"

namespace kavri {

class KavriAdditionalDocumentImageCaptureService;

/// Told when the shutter has taken a photo.
class KavriManulalCaptureOverlayDelegate {
public:
    virtual ~KavriManulalCaptureOverlayDelegate() = default;
    virtual void didTapCaptureButton() = 0;
};

/// The earlier shutter of an additional document: the theme's animated capture button, or the
/// still "Camera_Capture" icon in white when the theme has none (or an empty one). A tap while
/// the channel is up takes and sends the newest camera frame and tells the delegate; without the
/// channel it sends nothing, dims the shutter and shows the no-connection popup. The shutter
/// follows the connection. Not in the presenter's table. Main queue only.
class KavriManulalCaptureOverlay : public KavriOverlayView {
public:
    /// The theme's shutter animation; none or an empty text means the still icon.
    using AnimationSource = std::function<std::optional<std::string>()>;

    /// `captureAnimation` defaults to the theme's capture-button animation.
    explicit KavriManulalCaptureOverlay(
        std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService,
        AnimationSource captureAnimation = nullptr);

    // Outlets.
    std::weak_ptr<platform::ImageView> captureIcon;
    /// The shutter's distance above the bottom of the safe area (positive upwards).
    std::shared_ptr<platform::LayoutConstraint> captureIconBottomConstraint;

    std::weak_ptr<KavriManulalCaptureOverlayDelegate> delegate;
    const std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService;
    bool isUsingLottieCaptureButton = false;
    /// Laid over captureIcon when the theme supplies the animated shutter.
    std::shared_ptr<KavriLottieButton> lottieCaptureButton;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onNetworkStatusChanged(bool status) override;

    void onTappedLottieCapture(platform::Object* sender);
    void onTappedCapture();
    /// Takes the photo while the channel is up; otherwise the no-connection path.
    void handleCapture();
    /// The still icon takes touches at alpha 1 or refuses them at 0.3; the animated shutter only
    /// takes or refuses touches.
    void setEnabledState(bool enabledState);

private:
    const AnimationSource captureAnimation;
};

}  // namespace kavri
