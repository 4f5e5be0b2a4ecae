/*
 * Shared building blocks for the overlays' code-built layouts: a clear root view, layout
 * registration and loading, a dark text panel, tap and close-button wiring, a padded right view
 * and a backdrop image. An overlay registers its builder with registerLayout and then calls
 * loadRoot. The builder makes its views with makeRoot and darkTextPanel and fills the owner's
 * outlets.
 */
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"

#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/Nib.hpp"
#include "screens/components/UIPassthroughView.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/UIImageViewExtension.hpp"

namespace kavri {

std::shared_ptr<platform::View> OverlayLayouts::makeRoot() {
    auto root = std::make_shared<UIPassthroughView>();
    root->setBackgroundColor(platform::Color::clear());
    root->autoresizingMask = platform::flexibleWidth | platform::flexibleHeight;
    return root;
}

std::shared_ptr<platform::View> OverlayLayouts::loadRoot(KavriOverlayView& overlay, const platform::Rect& frame) {
    overlay.setupFromXibFile();
    // Without a view the overlay's outlets stay empty, and the caller gets null.
    if (!overlay.view) return nullptr;
    overlay.view->setFrame(frame);
    overlay.view->autoresizingMask = platform::flexibleWidth | platform::flexibleHeight;
    return overlay.view;
}

void OverlayLayouts::onTap(platform::View& view, std::function<void()> action) {
    view.isUserInteractionEnabled = true;
    // The recognizer's closure owns the moved action, so the action lives as long as the
    // recognizer.
    view.addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
        [action = std::move(action)](platform::GestureRecognizer&) { action(); }));
}

std::shared_ptr<KavriLottieButton> OverlayLayouts::setupCloseButton(const std::shared_ptr<platform::ImageView>& cross,
                                                                    KavriStyle::Color tint,
                                                                    std::function<void()> onAnimatedTap) {
    const auto label = KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_label_close);
    const auto source = KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_global_animationUrl_close);
    // With no configured animation, or an empty one, the plain cross stays the control; this
    // function attaches no action to it, and the null return tells the caller so.
    if (!source || source->empty()) {
        cross->setHidden(false);
        cross->isUserInteractionEnabled = true;
        UIImageViewExtension::loadStyledImage(*cross, "KAVRI_Cross", tint);
        cross->isAccessibilityElement = true;
        cross->accessibilityLabel = label;
        return nullptr;
    }
    // The cross only marks the place: it is hidden and stops taking touches, so the animated
    // button placed at it gets them.
    cross->setHidden(true);
    cross->isUserInteractionEnabled = false;
    auto button = KavriLottieButton::createAtView(cross, *source, nullptr, "highlightedState.**.Stroke 1.Color");
    if (!button) return nullptr;
    button->accessibilityLabel = label;
    button->addTarget(
        button.get(), [action = std::move(onAnimatedTap)](platform::Control&) { action(); }, platform::touchUpInside);
    return button;
}

std::pair<std::shared_ptr<platform::View>, std::shared_ptr<platform::Label>> OverlayLayouts::darkTextPanel(
    platform::View& root, double inset) {
    auto panel = nib_layout::place(root, std::make_shared<platform::View>());
    panel->setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.6));
    panel->layer()->cornerRadius = 12;
    auto text = nib_layout::centredText(*panel, 16);
    text->setTextColor(platform::Color::whiteColor());
    // Pinning the sides fixes the width. With the text held 16 points from the panel's top and
    // bottom, the text's height sets the panel's, and the caller chooses the vertical place.
    nib_layout::pinSides(*panel, root, inset);
    platform::LayoutConstraint::activate({text->topAnchor().constraint(panel->topAnchor(), 16),
                                          text->bottomAnchor().constraint(panel->bottomAnchor(), -16)});
    return {panel, text};
}

void OverlayLayouts::registerLayout(
    const std::string& name,
    const std::function<std::vector<std::shared_ptr<platform::View>>(platform::Object*)>& builder) {
    // A name already known keeps its first builder; later builders passed under that name are
    // ignored.
    if (!platform::Nib::exists(name)) platform::Nib::registerNib(name, builder);
}

std::shared_ptr<platform::View> OverlayLayouts::paddedRightView(const std::shared_ptr<platform::View>& view,
                                                                double trailingPadding) {
    const double width = view->frame().width();
    const double height = view->frame().height();
    // A 24 by 24 view with padding 8 gives a 32 by 24 holder with the view at its origin, leaving
    // 8 clear points on the right.
    auto holder = std::make_shared<platform::View>(platform::Rect{0, 0, width + trailingPadding, height});
    holder->setBackgroundColor(platform::Color::clear());
    view->setFrame({0, 0, width, height});
    holder->addSubview(view);
    return holder;
}

std::shared_ptr<platform::ImageView> OverlayLayouts::addBackdropImage(platform::View& root,
                                                                      std::shared_ptr<platform::Image> image) {
    auto imageView = std::make_shared<platform::ImageView>(std::move(image));
    imageView->contentMode = platform::ContentMode::scaleAspectFill;
    imageView->translatesAutoresizingMaskIntoConstraints = false;
    root.addSubview(imageView);
    // Sent to the back, so every subview already in root stays above it.
    root.sendSubviewToBack(imageView);
    // With the centre and the leading and top edges pinned, the trailing and bottom edges mirror
    // them, so the image matches root's size without width or height constraints.
    platform::LayoutConstraint::activate({imageView->centerXAnchor().constraint(root.centerXAnchor()),
                                          imageView->centerYAnchor().constraint(root.centerYAnchor()),
                                          imageView->leadingAnchor().constraint(root.leadingAnchor()),
                                          imageView->topAnchor().constraint(root.topAnchor())});
    return imageView;
}

}  // namespace kavri
