/*
 * Shows a check-mark screen. createView registers a layout builder that centres a fixed-size
 * bundled image on a background-coloured root and stores it in checkMarkView. If a check-mark
 * animation asset is configured, the image is cleared and an animation view is laid over it,
 * labelled for accessibility with the success text.
 */
#include "screens/ident_view/base_overlay/KavriConfirmationOverlay.hpp"

#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/UIViewExtension.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {

namespace {

// Side in points of the square check mark, which is centred on the root both ways.
constexpr double kConfirmationOverlayCheckMarkSize = 117;

std::vector<std::shared_ptr<platform::View>> buildConfirmationOverlayLayout(platform::Object* owner) {
    auto root = std::make_shared<platform::View>();
    root->setBackgroundColor(KavriStyle::color(KavriStyle::Color::Background));
    auto checkMark = std::make_shared<platform::ImageView>(KavriBundleHelper::shared().image("KAVRI_Confirmation"));
    checkMark->translatesAutoresizingMaskIntoConstraints = false;
    checkMark->contentMode = platform::ContentMode::scaleAspectFit;
    root->addSubview(checkMark);
    platform::LayoutConstraint::activate({checkMark->widthAnchor().constraint(kConfirmationOverlayCheckMarkSize),
                                          checkMark->heightAnchor().constraint(kConfirmationOverlayCheckMarkSize),
                                          checkMark->centerXAnchor().constraint(root->centerXAnchor()),
                                          checkMark->centerYAnchor().constraint(root->centerYAnchor())});
    if (auto* overlay = dynamic_cast<KavriConfirmationOverlay*>(owner)) overlay->checkMarkView = checkMark;
    return {root};
}

}  // namespace

std::shared_ptr<platform::View> KavriConfirmationOverlay::createView(const platform::Rect& frame) {
    OverlayLayouts::registerLayout("KavriConfirmationOverlay", buildConfirmationOverlayLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    auto checkMark = checkMarkView.lock();
    // Reset at each showing, so checkMarkAnimation() never returns an earlier showing's animation
    // when this showing falls back to the static image.
    animation = nullptr;
    const auto source = KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_global_animationUrl_checkmark);
    // A missing or empty asset leaves the bundled image as the only content. A missing root or
    // outlet ends the showing here as well.
    if (!root || !checkMark || !source || source->empty()) return root;
    // Clearing the image keeps the static check mark from showing under the animation.
    checkMark->setImage(nullptr);
    animation = UIViewExtension::showNewLottieViewAt(checkMark, *source, false, std::nullopt, nullptr);
    // Makes the animation readable by screen readers as the tick-success text.
    animation->isAccessibilityElement = true;
    animation->accessibilityLabel =
        KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_tick_success);
    return root;
}

}  // namespace kavri
