/*
 * Shows a close cross in the top-left of the safe area and sends its tap to the abort popup.
 * createView registers the layout builder and loads the root through OverlayLayouts. The builder
 * fills the iconImage outlet and wires the cross's tap to onCloseClick. If the cross exists, a
 * white animated close button is also set up on it. Both the cross's tap and the animated button's
 * tap call the router's showAbortPopup(false).
 */
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"

#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "theme/KavriUIRouterProtocol.hpp"

namespace kavri {

namespace {

// Side length in points of the square cross; kCrossMargin is its inset from the safe area's
// leading and top edges.
constexpr double kAbortOverlayCrossSize = 30;
constexpr double kCrossMargin = 16;

// The cross sits in the top-left corner of the safe area; the rest of the screen lets touches
// through to the overlays below.
std::vector<std::shared_ptr<platform::View>> buildAbortOverlayLayout(platform::Object* owner) {
    auto root = OverlayLayouts::makeRoot();
    auto cross = std::make_shared<platform::ImageView>();
    cross->translatesAutoresizingMaskIntoConstraints = false;
    cross->contentMode = platform::ContentMode::scaleAspectFit;
    cross->accessibilityIdentifier = "KavriAbortOverlay.iconImage";
    root->addSubview(cross);
    platform::LayoutConstraint::activate(
        {cross->widthAnchor().constraint(kAbortOverlayCrossSize),
         cross->heightAnchor().constraint(kAbortOverlayCrossSize),
         cross->leadingAnchor().constraint(root->safeAreaLayoutGuide().leadingAnchor(), kCrossMargin),
         cross->topAnchor().constraint(root->safeAreaLayoutGuide().topAnchor(), kCrossMargin)});
    // The outlet and the tap are wired only when the owner really is a KavriAbortOverlay; any
    // other owner gets the bare layout. The handler captures the overlay weakly, so a tap after
    // the overlay is released does nothing.
    if (auto* overlay = dynamic_cast<KavriAbortOverlay*>(owner)) {
        overlay->iconImage = cross;
        std::weak_ptr<KavriOverlayView> weakOverlay = overlay->weak_from_this();
        OverlayLayouts::onTap(*cross, [weakOverlay] {
            if (auto self = std::dynamic_pointer_cast<KavriAbortOverlay>(weakOverlay.lock())) self->onCloseClick();
        });
    }
    return {root};
}

// Does nothing when there is no shared router.
void openAbortPopup() {
    if (auto router = KavriUIRouterProtocol::shared()) router->showAbortPopup(false);
}

}  // namespace

std::shared_ptr<platform::View> KavriAbortOverlay::createView(const platform::Rect& frame) {
    OverlayLayouts::registerLayout("KavriAbortOverlay", buildAbortOverlayLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    auto cross = iconImage.lock();
    // iconImage is weak, so the cross is found only while the loaded layout still holds it.
    // Without a root or a cross, the root is returned undecorated.
    if (!root || !cross) return root;
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    lottieButton = OverlayLayouts::setupCloseButton(cross, KavriStyle::Color::White, [weakSelf] {
        if (auto self = std::dynamic_pointer_cast<KavriAbortOverlay>(weakSelf.lock()))
            self->onTappedLottieCloseButton();
    });
    // A null result from setupCloseButton leaves the static cross as the only close action.
    isUsingLottieCloseButton = lottieButton != nullptr;
    return root;
}

void KavriAbortOverlay::onCloseClick() {
    openAbortPopup();
}

void KavriAbortOverlay::onTappedLottieCloseButton() {
    openAbortPopup();
}

}  // namespace kavri
