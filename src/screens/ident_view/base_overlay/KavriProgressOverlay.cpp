/*
 * Builds the progress overlay's layout in code, registers it under the class's name and loads it.
 * The builder fills the weak imageProgress outlet, and createView then turns that image view into
 * the loading indicator.
 */
#include "screens/ident_view/base_overlay/KavriProgressOverlay.hpp"

#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {

namespace {

// A fixed 80-point square, unlike the screen-scaled size of loadingSize.
constexpr double kProgressOverlayIndicatorSize = 80;

// A plain screen in the theme's background with the indicator in the middle.
std::vector<std::shared_ptr<platform::View>> buildProgressOverlayLayout(platform::Object* owner) {
    auto root = std::make_shared<platform::View>();
    root->setBackgroundColor(KavriStyle::color(KavriStyle::Color::Background));
    auto indicator = std::make_shared<AnimatedImage>();
    indicator->translatesAutoresizingMaskIntoConstraints = false;
    indicator->contentMode = platform::ContentMode::scaleAspectFit;
    indicator->accessibilityIdentifier = "KavriProgressOverlay.imageProgress";
    root->addSubview(indicator);
    platform::LayoutConstraint::activate({indicator->widthAnchor().constraint(kProgressOverlayIndicatorSize),
                                          indicator->heightAnchor().constraint(kProgressOverlayIndicatorSize),
                                          indicator->centerXAnchor().constraint(root->centerXAnchor()),
                                          indicator->centerYAnchor().constraint(root->centerYAnchor())});
    // Only a KavriProgressOverlay owner gets the outlet filled; other owners just receive the
    // layout.
    if (auto* overlay = dynamic_cast<KavriProgressOverlay*>(owner)) overlay->imageProgress = indicator;
    return {root};
}

}  // namespace

std::shared_ptr<platform::View> KavriProgressOverlay::createView(const platform::Rect& frame) {
    // Registered before loadRoot so the builder is known when the layout is loaded.
    OverlayLayouts::registerLayout("KavriProgressOverlay", buildProgressOverlayLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    // An empty outlet hands setupLoadingView a null view, which then does nothing. Passing true
    // asks for the animation; without a configured asset it falls back to the frames.
    if (root) setupLoadingView(imageProgress.lock(), true);
    return root;
}

}  // namespace kavri
