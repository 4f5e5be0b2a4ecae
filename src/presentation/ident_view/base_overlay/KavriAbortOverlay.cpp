/*
 * Shows a close control in the top-left corner of the safe area that asks the shared router to
 * open the abort popup. The layout is built in code and registered under the overlay's name once.
 * createView loads the layout, then either styles the plain cross image or, when a close animation
 * asset is set, hides the cross and builds an animated button at its place. A tap on either
 * control ends in the same openAbortPopup call.
 */
#include "presentation/ident_view/base_overlay/KavriAbortOverlay.hpp"

#include "platform/ui/Nib.hpp"
#include "presentation/KavriAnimationAssets.hpp"
#include "presentation/KavriTextService.hpp"
#include "presentation/KavriUIRouterProtocol.hpp"
#include "presentation/extension/UIImageViewExtension.hpp"
#include "presentation/ident_view/base_overlay/OverlayLayouts.hpp"

namespace kavri {

namespace {

// Side length of the square close icon, and its inset from the safe area's leading and top edges,
// in points.
constexpr double kCrossSize = 30;
constexpr double kCrossMargin = 16;

// The cross sits in the top-left corner of the safe area; the rest of the screen lets touches
// through to the overlays below.
std::vector<std::shared_ptr<platform::View>> buildLayout(platform::Object* owner) {
    auto root = OverlayLayouts::makeRoot();
    auto cross = std::make_shared<platform::ImageView>();
    cross->translatesAutoresizingMaskIntoConstraints = false;
    cross->contentMode = platform::ContentMode::scaleAspectFit;
    cross->accessibilityIdentifier = "KavriAbortOverlay.iconImage";
    root->addSubview(cross);
    platform::LayoutConstraint::activate(
        {cross->widthAnchor().constraint(kCrossSize), cross->heightAnchor().constraint(kCrossSize),
         cross->leadingAnchor().constraint(root->safeAreaLayoutGuide().leadingAnchor(), kCrossMargin),
         cross->topAnchor().constraint(root->safeAreaLayoutGuide().topAnchor(), kCrossMargin)});
    // Only a KavriAbortOverlay owner gets the outlet and the tap handler. The handler holds a weak
    // reference, so a tap after the overlay is gone does nothing.
    if (auto* overlay = dynamic_cast<KavriAbortOverlay*>(owner)) {
        overlay->iconImage = cross;
        std::weak_ptr<KavriOverlayView> weakOverlay = overlay->weak_from_this();
        OverlayLayouts::onTap(*cross, [weakOverlay] {
            if (auto self = std::dynamic_pointer_cast<KavriAbortOverlay>(weakOverlay.lock())) self->onCloseClick();
        });
    }
    return {root};
}

void openAbortPopup() {
    // When no router is registered, the tap has no effect.
    if (auto router = KavriUIRouterProtocol::shared()) router->showAbortPopup(false);
}

}  // namespace

std::shared_ptr<platform::View> KavriAbortOverlay::createView(const platform::Rect& frame) {
    // The static, set from a comma expression, makes the nib registration happen on the first
    // createView only, however many overlays are created.
    static const bool registered = (platform::Nib::registerNib("KavriAbortOverlay", buildLayout), true);
    (void)registered;
    auto root = OverlayLayouts::loadRoot(*this, frame);
    auto cross = iconImage.lock();
    // Without a loaded layout or a cross outlet, the root, which may be null, is returned
    // unstyled.
    if (!root || !cross) return root;
    const auto closeAnimation =
        KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_global_animationUrl_close);
    // An animation asset that exists but is empty counts as absent, so the plain cross is used.
    isUsingLottieCloseButton = closeAnimation && !closeAnimation->empty();
    const auto label = KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_label_close);
    // Cleared first so that a repeated createView drops any button from an earlier call.
    lottieButton = nullptr;
    // Plain path: the cross is shown, takes taps, is tinted white and carries the localized close
    // label for accessibility.
    if (!isUsingLottieCloseButton) {
        cross->setHidden(false);
        cross->isUserInteractionEnabled = true;
        UIImageViewExtension::loadStyledImage(*cross, "KAVRI_Cross", KavriStyle::Color::White);
        cross->isAccessibilityElement = true;
        cross->accessibilityLabel = label;
        return root;
    }
    // Animated path: the cross is hidden and stops taking taps, so its own tap handler cannot
    // fire. It is still passed to createAtView as the place for the animated button.
    cross->setHidden(true);
    cross->isUserInteractionEnabled = false;
    lottieButton =
        KavriLottieButton::createAtView(cross, *closeAnimation, nullptr, "highlightedState.**.Stroke 1.Color");
    if (lottieButton) {
        lottieButton->accessibilityLabel = label;
        // The target captures only a weak reference, so the button does not keep the overlay
        // alive.
        std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
        lottieButton->addTarget(
            this,
            [weakSelf](platform::Control&) {
                if (auto self = std::dynamic_pointer_cast<KavriAbortOverlay>(weakSelf.lock())) {
                    self->onTappedLottieCloseButton();
                }
            },
            platform::touchUpInside);
    }
    return root;
}

void KavriAbortOverlay::onCloseClick() {
    openAbortPopup();
}

void KavriAbortOverlay::onTappedLottieCloseButton() {
    openAbortPopup();
}

}  // namespace kavri
