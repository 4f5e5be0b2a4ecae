/*
 * Provides shared parts of the manual selfie overlays. The layout is a clear root filled by a
 * transparent face mask that does not take touches. createSelfieView registers and loads that
 * layout, adds the caller's card at the bottom and shows the checked mark when the overlay asks
 * for it. addPreviewImage puts a mirrored still behind everything in the loaded view, and imageOf
 * turns a captured image into a platform image.
 */
#include "screens/ident_view/face/selfie/KavriSelfieBaseManualOverlayView.hpp"

#include "basics/KavriCaptureCameraInfo.hpp"
#include "basics/KavriImage.hpp"
#include "screens/ident_view/additional_document/AdditionalDocumentScreens.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"

namespace kavri {

namespace {

constexpr const char* selfieBaseManualOverlayViewLayoutName = "KavriSelfieBaseManualOverlayView";

/// A clear root view filled by the face mask.
std::vector<std::shared_ptr<platform::View>> buildSelfieBaseManualOverlayViewLayout(platform::Object* owner) {
    auto root = OverlayLayouts::makeRoot();
    auto mask = nib_layout::place(*root, std::make_shared<KavriTransparentFaceMaskView>());
    mask->setBackgroundColor(platform::Color::clear());
    // Touches pass through the mask to the views beneath it.
    mask->isUserInteractionEnabled = false;
    nib_layout::pinEdges(*mask, *root);
    // The mask outlet is set only when the owner is a manual selfie overlay.
    if (auto* overlay = dynamic_cast<KavriSelfieManualOverlay*>(owner)) overlay->selfieFaceMaskView = mask;
    return {root};
}

}  // namespace

// The argument is ignored; every manual selfie overlay uses the layout registered in
// createSelfieView.
std::optional<std::string> KavriSelfieManualOverlay::getXibFile(const std::type_info*) const {
    return std::string(selfieBaseManualOverlayViewLayoutName);
}

std::shared_ptr<platform::View> KavriSelfieManualOverlay::createSelfieView(
    const platform::Rect& frame, const std::shared_ptr<platform::View>& card) {
    OverlayLayouts::registerLayout(selfieBaseManualOverlayViewLayoutName, buildSelfieBaseManualOverlayViewLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    if (!root) return root;
    // The card is supplied by the caller and added after the layout has loaded, so it sits above
    // the mask.
    BottomCardLayout::addCard(*root, card);
    if (shouldShowCheckedMark()) showCheckedMark();
    return root;
}

std::shared_ptr<platform::ImageView> KavriSelfieManualOverlay::addPreviewImage(std::shared_ptr<platform::Image> image) {
    // Returns null before the view has been created.
    if (!view) return nullptr;
    auto picture = std::make_shared<platform::ImageView>(std::move(image));
    picture->contentMode = platform::ContentMode::scaleAspectFill;
    picture->setTransform(platform::AffineTransform::mirrored());
    picture->translatesAutoresizingMaskIntoConstraints = false;
    view->addSubview(picture);
    // Sent behind every other subview so the mask and card stay drawn over it.
    view->sendSubviewToBack(picture);
    // The preview's leading edge reaches past the view by the camera's delta and it is centred
    // horizontally, so it is two deltas wider than the view: 415 points on a 375-point view with a
    // delta of 20. Its top is pinned to the view's top and its centre to the view's centre, so it
    // is exactly as high as the view.
    const double overhang = KavriCaptureCameraInfo::shared().cameraInfo().delta;
    platform::LayoutConstraint::activate({picture->centerXAnchor().constraint(view->centerXAnchor()),
                                          picture->centerYAnchor().constraint(view->centerYAnchor()),
                                          picture->leadingAnchor().constraint(view->leadingAnchor(), -overhang),
                                          picture->topAnchor().constraint(view->topAnchor())});
    return picture;
}

std::shared_ptr<platform::Image> KavriSelfieManualOverlay::imageOf(const std::shared_ptr<KavriImage>& still) {
    // A null still gives a null image.
    return still ? AdditionalDocumentScreens::imageOf(still->bitmap()) : nullptr;
}

}  // namespace kavri
