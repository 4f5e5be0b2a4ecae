/*
 * Shows the document type's instruction text in a dark panel held 40 points above the bottom of
 * the safe area. createView registers the builder below, then loads the layout with the overlay as
 * owner, which fills the overlay's outlets. It then sets the looked-up text and the regular font
 * face on the label.
 */
#include "screens/ident_view/base_overlay/KavriUserDocumentInstructionOverlay.hpp"

#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "services/KavriStartDocumentComponentService.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

namespace {

/// A rounded dark panel across the bottom of a clear screen, the text inside it.
std::vector<std::shared_ptr<platform::View>> buildUserDocumentInstructionOverlayLayout(platform::Object* owner) {
    auto root = OverlayLayouts::makeRoot();
    auto [panel, text] = OverlayLayouts::darkTextPanel(*root, 20);
    text->setFont(platform::Font::systemFont(18));
    auto bottom = panel->bottomAnchor().constraint(root->safeAreaLayoutGuide().bottomAnchor(), -40);
    platform::LayoutConstraint::activate({bottom});
    // The builder fills outlets only when its owner is this overlay type; any other owner gets the
    // views without them, and createView then finds centerText empty and sets no text.
    if (auto* overlay = dynamic_cast<KavriUserDocumentInstructionOverlay*>(owner)) {
        overlay->centerText = text;
        overlay->containerView = panel;
        overlay->containerViewBottomConstraint = bottom;
    }
    return {root};
}

}  // namespace

KavriUserDocumentInstructionOverlay::KavriUserDocumentInstructionOverlay(
    std::shared_ptr<KavriServiceBase> startDocumentComponentService)
    : startDocumentComponentService(std::move(startDocumentComponentService)) {}

std::string KavriUserDocumentInstructionOverlay::instructionKey() {
    // For a document type T, the key reads kavri.platform.documentcapture.v2.T.initial.
    return "kavri.platform.documentcapture.v2." + KavriStartDocumentComponentService::typeOfDocument() + ".initial";
}

std::shared_ptr<platform::View> KavriUserDocumentInstructionOverlay::createView(const platform::Rect& frame) {
    OverlayLayouts::registerLayout("KavriUserDocumentInstructionOverlay", buildUserDocumentInstructionOverlayLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    if (auto label = centerText.lock()) {
        label->setText(KavriTextService::shared().text(instructionKey()));
        // Keeps the 18-point size the layout set and swaps only the face.
        label->setFont(FontFaces::toFont(FontFace::Regular, label->font().pointSize));
    }
    return root;
}

}  // namespace kavri
