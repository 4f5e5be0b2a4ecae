/*
 * Builds the manual shutter for an additional document and sends each tap to one capture routine.
 * The layout builder places an image view and, through the outlets, gives the overlay that view
 * and its bottom constraint. createView then either lays the animated button over that icon or
 * styles the icon and attaches a tap. Both tap paths end in handleCapture. The choice made in
 * createView is kept in isUsingLottieCaptureButton and decides which control setEnabledState
 * changes afterwards.
 */
#include "screens/ident_view/additional_document/KavriManulalCaptureOverlay.hpp"

#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "services/KavriAdditionalDocumentImageCaptureService.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriUIRouterProtocol.hpp"
#include "theme/extension/UIImageViewExtension.hpp"

namespace kavri {

namespace {

// Width and height of the shutter, in points.
constexpr double shutterSize = 72;
constexpr double manulalCaptureOverlayDisabledAlpha = 0.3;

/// A clear root view with the shutter centred near the bottom of the safe area.
std::vector<std::shared_ptr<platform::View>> buildManulalCaptureOverlayLayout(platform::Object* owner) {
    auto root = OverlayLayouts::makeRoot();
    auto icon = nib_layout::place(*root, std::make_shared<platform::ImageView>());
    icon->contentMode = platform::ContentMode::scaleAspectFit;
    // Kept in captureIconBottomConstraint as well as activated, so the shutter's height above the
    // safe area can be changed after layout.
    auto bottom = root->safeAreaLayoutGuide().bottomAnchor().constraint(icon->bottomAnchor(), 40);
    platform::LayoutConstraint::activate({icon->widthAnchor().constraint(shutterSize),
                                          icon->heightAnchor().constraint(shutterSize),
                                          icon->centerXAnchor().constraint(root->centerXAnchor()), bottom});
    // The outlets are filled only when the owner really is this overlay; any other owner gets the
    // root with no outlets set.
    if (auto* overlay = dynamic_cast<KavriManulalCaptureOverlay*>(owner)) {
        overlay->captureIcon = icon;
        overlay->captureIconBottomConstraint = bottom;
    }
    return {root};
}

}  // namespace

KavriManulalCaptureOverlay::KavriManulalCaptureOverlay(
    std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService,
    AnimationSource captureAnimation)
    : documentImageCaptureService(std::move(documentImageCaptureService)),
      captureAnimation(captureAnimation ? std::move(captureAnimation) : [] {
          return KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_capture_iamge_animationUrl_button);
      }) {}

std::shared_ptr<platform::View> KavriManulalCaptureOverlay::createView(const platform::Rect& frame) {
    // Registered before loadRoot, so the loader finds this builder under the name. This runs again
    // on every createView.
    OverlayLayouts::registerLayout("KavriManulalCaptureOverlay", buildManulalCaptureOverlayLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    auto icon = captureIcon.lock();
    // Without a root, or when the weak icon outlet is empty, the root is returned unstyled and
    // with no tap handling.
    if (!root || !icon) return root;
    root->setBackgroundColor(platform::Color::clear());
    const auto animation = captureAnimation();
    // For example, nullopt gives the still icon, an empty string gives the still icon, and any
    // non-empty text gives the animated shutter.
    isUsingLottieCaptureButton = animation && !animation->empty();
    if (isUsingLottieCaptureButton) {
        lottieCaptureButton =
            KavriLottieButton::createAtView(icon, *animation, nullptr, KavriLottieButton::defaultHighlightedPath);
        if (lottieCaptureButton) {
            OverlayLayouts::connect(*lottieCaptureButton, *this, &KavriManulalCaptureOverlay::onTappedLottieCapture);
        }
        // The icon stays in place as the animated button's anchor but is hidden so only the button
        // shows.
        icon->setHidden(true);
    } else {
        UIImageViewExtension::loadStyledImage(*icon, "Camera_Capture", KavriStyle::Color::White);
        // Captured weakly so the tap closure does not keep the overlay alive. The cast is needed
        // because weak_from_this yields the base overlay type.
        std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
        OverlayLayouts::onTap(*icon, [weakSelf] {
            if (auto self = std::dynamic_pointer_cast<KavriManulalCaptureOverlay>(weakSelf.lock())) {
                self->onTappedCapture();
            }
        });
    }
    return root;
}

void KavriManulalCaptureOverlay::onTappedLottieCapture(platform::Object*) {
    handleCapture();
}

void KavriManulalCaptureOverlay::onTappedCapture() {
    handleCapture();
}

void KavriManulalCaptureOverlay::handleCapture() {
    // Without a capture service a tap does nothing at all, not even the popup.
    if (!documentImageCaptureService) return;
    const auto& sender = documentImageCaptureService->requestSender();
    // A missing sender is treated the same as a disconnected one.
    if (!sender || !sender->isConnected()) {
        setEnabledState(false);
        if (auto router = KavriUIRouterProtocol::shared()) router->showNoConnectionPopup();
        return;
    }
    documentImageCaptureService->capturePhoto();
    // The delegate hears of the tap only after capturePhoto has been called, so never on the
    // no-connection path.
    if (auto listener = delegate.lock()) listener->didTapCaptureButton();
}

void KavriManulalCaptureOverlay::onNetworkStatusChanged(bool status) {
    setEnabledState(status);
}

void KavriManulalCaptureOverlay::setEnabledState(bool enabledState) {
    // The animated shutter has its touches switched but its alpha left alone. The return keeps the
    // still icon untouched in that mode.
    if (isUsingLottieCaptureButton) {
        if (lottieCaptureButton) lottieCaptureButton->isUserInteractionEnabled = enabledState;
        return;
    }
    if (auto icon = captureIcon.lock()) {
        icon->isUserInteractionEnabled = enabledState;
        icon->setAlpha(enabledState ? 1.0 : manulalCaptureOverlayDisabledAlpha);
    }
}

}  // namespace kavri
