/*
 * Shows one fixed text in a dark panel centred vertically on a clear screen. createView registers
 * the builder, loads the layout with the overlay as owner, and puts the stored text into the label
 * the builder connected.
 */
#include "screens/ident_view/base_overlay/KavriUserInstructionsOverlay.hpp"

#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"

namespace kavri {

namespace {

/// A rounded dark panel in the middle of a clear screen, the text inside it.
std::vector<std::shared_ptr<platform::View>> buildUserInstructionsOverlayLayout(platform::Object* owner) {
    auto root = OverlayLayouts::makeRoot();
    auto [panel, text] = OverlayLayouts::darkTextPanel(*root, 32);
    // Only the vertical centre is pinned here; darkTextPanel already fixes the sides and lets the
    // text set the panel's height.
    platform::LayoutConstraint::activate({panel->centerYAnchor().constraint(root->centerYAnchor())});
    if (auto* overlay = dynamic_cast<KavriUserInstructionsOverlay*>(owner)) {
        overlay->centerView = panel;
        overlay->centerText = text;
    }
    return {root};
}

}  // namespace

KavriUserInstructionsOverlay::KavriUserInstructionsOverlay(std::string withText) : text(std::move(withText)) {}

std::shared_ptr<platform::View> KavriUserInstructionsOverlay::createView(const platform::Rect& frame) {
    OverlayLayouts::registerLayout("KavriUserInstructionsOverlay", buildUserInstructionsOverlayLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    if (auto label = centerText.lock()) label->setText(text);
    return root;
}

}  // namespace kavri
