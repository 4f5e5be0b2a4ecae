#pragma once

#include <memory>

#include "platform/ui/Label.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"

namespace kavri {

/// An earlier instruction for the capture of a document component: the server's text for the
/// current document type in a panel at the bottom of the camera picture. Kept for hosts of the
/// older screens; the state-to-overlay table does not show it.
class KavriUserDocumentInstructionOverlay : public KavriOverlayView {
public:
    explicit KavriUserDocumentInstructionOverlay(std::shared_ptr<KavriServiceBase> startDocumentComponentService);

    // Outlets of the layout.
    std::weak_ptr<platform::Label> centerText;
    std::weak_ptr<platform::View> containerView;
    /// The panel's distance from the bottom of the screen; a capture screen placed over this one
    /// reads it with the panel's frame.
    std::shared_ptr<platform::LayoutConstraint> containerViewBottomConstraint;

    const std::shared_ptr<KavriServiceBase> startDocumentComponentService;

    /// The text key of the current document type's first instruction.
    static std::string instructionKey();

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
};

}  // namespace kavri
