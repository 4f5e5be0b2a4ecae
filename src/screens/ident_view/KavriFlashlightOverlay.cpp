/*
 * Runs the torch toggle shown over the camera. createView loads a clear layout with a plain toggle
 * button. When a non-empty flash animation is configured, it lays an animated switch over that
 * button and hides the plain one. Both buttons call toggleTorch, which flips the torch of the
 * current capture service and calls updateUI to show the new state. The capture service and
 * animation URL are read through callbacks on each use; these default to the shared orchestrator
 * and the animation assets.
 */
#include "screens/ident_view/KavriFlashlightOverlay.hpp"

#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {

namespace {

constexpr const char* layoutName = "KavriFlashlightOverlay";
// The torch button is a 48-point square placed 20 points from the safe-area top and the trailing
// edge.
constexpr double buttonSize = 48;
constexpr double buttonMargin = 20;

/// A clear root view with the torch button in its top right corner, below the safe area.
std::vector<std::shared_ptr<platform::View>> buildFlashlightOverlayLayout(platform::Object* owner) {
    auto root = OverlayLayouts::makeRoot();
    auto button = nib_layout::place(*root, std::make_shared<ToggleButton>());
    platform::LayoutConstraint::activate(
        {button->widthAnchor().constraint(buttonSize), button->heightAnchor().constraint(buttonSize),
         button->topAnchor().constraint(root->safeAreaLayoutGuide().topAnchor(), buttonMargin),
         button->trailingAnchor().constraint(root->trailingAnchor(), -buttonMargin)});
    // The outlet and tap target are set only for a KavriFlashlightOverlay owner.
    if (auto* overlay = dynamic_cast<KavriFlashlightOverlay*>(owner)) {
        overlay->flashButton = button;
        OverlayLayouts::connect(*button, *overlay, &KavriFlashlightOverlay::onButtonClick);
    }
    return {root};
}

std::string torchLabel(bool on) {
    return KavriTextService::shared().text(on ? KavriTextService::Keys::kavri_platform_label_flashlight_on
                                              : KavriTextService::Keys::kavri_platform_label_flashlight_off);
}

}  // namespace

// An empty callback in either argument is replaced by its default source, so both members hold a
// callable after construction.
KavriFlashlightOverlay::KavriFlashlightOverlay(CameraSource camera, AnimationSource flashAnimation)
    : camera(camera ? std::move(camera) : [] { return KavriIdentOrchestrator::shared().captureService(); }),
      flashAnimation(flashAnimation ? std::move(flashAnimation) : [] {
          return KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_global_animationUrl_flash);
      }) {}

std::optional<std::string> KavriFlashlightOverlay::flashAnimationSource() const {
    auto source = flashAnimation();
    // An empty URL counts as no animation, so callers see either nullopt or a non-empty string.
    if (source && source->empty()) return std::nullopt;
    return source;
}

std::shared_ptr<platform::View> KavriFlashlightOverlay::createView(const platform::Rect& frame) {
    OverlayLayouts::registerLayout(layoutName, buildFlashlightOverlayLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    auto plain = flashButton.lock();
    // Without a root or a plain button nothing else is configured, and the background stays as the
    // layout made it.
    if (!root || !plain) return root;
    root->setBackgroundColor(platform::Color::clear());
    const auto animation = flashAnimationSource();
    // updateUI recomputes this flag on every call, reading the animation source again.
    isUsingLottieFlash = animation.has_value();
    if (isUsingLottieFlash) {
        lottieFlashButton = KavriLottieButton::createSwitchButtonAtView(plain, *animation);
        if (lottieFlashButton) {
            std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
            // The handler captures a weak reference and casts it back to this type, so a tap after
            // the overlay is freed does nothing.
            lottieFlashButton->addTarget(
                this,
                [weakSelf](platform::Control& sender) {
                    auto self = std::dynamic_pointer_cast<KavriFlashlightOverlay>(weakSelf.lock());
                    if (self) self->onTappedLottieFlash(&sender);
                },
                platform::touchUpInside);
            lottieFlashButton->setHidden(false);
        }
        plain->setHidden(true);
    } else {
        if (lottieFlashButton) lottieFlashButton->setHidden(true);
        plain->setHidden(false);
    }
    return root;
}

void KavriFlashlightOverlay::onShow(const std::shared_ptr<KavriServiceBase>&) {
    updateUI();
}

void KavriFlashlightOverlay::onButtonClick(platform::Object*) {
    toggleTorch();
}

void KavriFlashlightOverlay::onTappedLottieFlash(platform::Object*) {
    toggleTorch();
}

void KavriFlashlightOverlay::toggleTorch() {
    // With no capture service the torch is left alone, but the buttons still refresh.
    if (auto capture = camera()) capture->setFlashlight(!capture->isFlashlightActive());
    updateUI();
}

bool KavriFlashlightOverlay::isTorchOn() const {
    auto capture = camera();
    // False when no capture service is available.
    return capture && capture->isFlashlightActive();
}

void KavriFlashlightOverlay::updateUI() {
    isUsingLottieFlash = flashAnimationSource().has_value();
    auto plain = flashButton.lock();
    // In animated mode the plain button is hidden and the torch state shows as the switch's
    // selection. Without an animated button nothing more changes.
    if (isUsingLottieFlash) {
        if (plain) plain->setHidden(true);
        if (!lottieFlashButton) return;
        lottieFlashButton->setHidden(false);
        lottieFlashButton->setSelected(isTorchOn());
        // The accessibility label states the torch's current state, taken from the text service.
        lottieFlashButton->accessibilityLabel = torchLabel(isTorchOn());
        return;
    }
    if (lottieFlashButton) lottieFlashButton->setHidden(true);
    if (!plain) return;
    plain->setHidden(false);
    plain->setEnabledState(true);
    plain->setToggleState(isTorchOn());
    plain->accessibilityLabel = torchLabel(isTorchOn());
    const auto& bundle = KavriBundleHelper::shared();
    // The normal state shows the current torch image and the highlighted state shows the opposite.
    // For example, with the torch on, normal is "Kavri_flashOn" and highlighted is
    // "Kavri_flashOff", so a press previews the state it will switch to.
    plain->setImage(bundle.image(isTorchOn() ? "Kavri_flashOn" : "Kavri_flashOff"), platform::stateNormal);
    plain->setImage(bundle.image(isTorchOn() ? "Kavri_flashOff" : "Kavri_flashOn"), platform::stateHighlighted);
}

}  // namespace kavri
