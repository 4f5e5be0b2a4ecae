/*
 * Shows an instruction text in a rounded panel of 60% black, centred vertically on an otherwise
 * clear screen. createView registers the code-built layout, loads it, and puts the text given at
 * construction into the panel's label.
 */
#include "presentation/ident_view/base_overlay/KavriUserInstructionsOverlay.hpp"

#include "presentation/KavriStyle.hpp"
#include "presentation/ident_view/base_overlay/OverlayLayouts.hpp"
#include "presentation/ident_view/base_view/NibLayout.hpp"

namespace kavri {

namespace {

/// A rounded dark panel in the middle of a clear screen, the text inside it.
std::vector<std::shared_ptr<platform::View>> buildLayout(platform::Object* owner) {
    auto root = OverlayLayouts::makeRoot();
    // The panel's width comes from the 32-point side insets. Its height comes from the label plus
    // 16 points above and below, so a longer text grows the panel equally up and down around the
    // centre.
    auto panel = nib_layout::place(*root, std::make_shared<platform::View>());
    panel->setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.6));
    panel->layer()->cornerRadius = 12;
    auto text = nib_layout::centredText(*panel, 16);
    text->setTextColor(platform::Color::whiteColor());
    nib_layout::pinSides(*panel, *root, 32);
    platform::LayoutConstraint::activate({panel->centerYAnchor().constraint(root->centerYAnchor()),
                                          text->topAnchor().constraint(panel->topAnchor(), 16),
                                          text->bottomAnchor().constraint(panel->bottomAnchor(), -16)});
    // The outlets are filled only when the owner is this overlay type.
    if (auto* overlay = dynamic_cast<KavriUserInstructionsOverlay*>(owner)) {
        overlay->centerView = panel;
        overlay->centerText = text;
    }
    return {root};
}

}  // namespace

KavriUserInstructionsOverlay::KavriUserInstructionsOverlay(std::string withText) : text(std::move(withText)) {}

std::shared_ptr<platform::View> KavriUserInstructionsOverlay::createView(const platform::Rect& frame) {
    // The layout is registered again on every createView.
    OverlayLayouts::registerLayout("KavriUserInstructionsOverlay", buildLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    // If the label outlet is empty, the root is returned without the text.
    if (auto label = centerText.lock()) label->setText(text);
    return root;
}

}  // namespace kavri
