#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "screens/components/KavriLottieButton.hpp"
#include "screens/components/ToggleButton.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"

namespace kavri {

class KavriCaptureServiceProtocol;

/// The torch switch laid over the capture screens: a clear, full-size root view with one button.
/// The button is the theme's animated switch when the theme has a torch animation, else a plain
/// toggle with the two torch images. The torch state is always read from the camera (the
/// capture service's current controller), never kept by the button, so a torch that failed to
/// switch leaves the button as it was. Main queue only.
class KavriFlashlightOverlay : public KavriOverlayView {
public:
    /// The camera whose torch the button switches; the orchestrator's capture service unless a
    /// host or test gives another.
    using CameraSource = std::function<std::shared_ptr<KavriCaptureServiceProtocol>()>;
    /// The torch animation of the theme; none or an empty text means the plain button.
    using AnimationSource = std::function<std::optional<std::string>()>;

    explicit KavriFlashlightOverlay(CameraSource camera = nullptr, AnimationSource flashAnimation = nullptr);

    /// The plain toggle of the layout (connected to onButtonClick).
    std::weak_ptr<ToggleButton> flashButton;
    /// True while the animated switch stands in for the plain button.
    bool isUsingLottieFlash = false;
    /// The animated switch, made over the plain button when the theme has a torch animation.
    std::shared_ptr<KavriLottieButton> lottieFlashButton;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    /// Shows the camera's current torch state.
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;

    /// The plain button's action: flips the torch and shows the camera's new state.
    void onButtonClick(platform::Object* sender);
    /// The animated button's action; the same as onButtonClick.
    void onTappedLottieFlash(platform::Object* sender);

private:
    void toggleTorch();
    void updateUI();
    bool isTorchOn() const;
    std::optional<std::string> flashAnimationSource() const;
    const CameraSource camera;
    const AnimationSource flashAnimation;
};

}  // namespace kavri
