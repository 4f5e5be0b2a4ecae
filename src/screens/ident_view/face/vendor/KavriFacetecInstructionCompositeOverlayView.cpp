/*
 * Wraps the vendor liveness instruction in a composite. The composite keeps the session settings
 * given at construction (empty by default). At each createView() it drops the old children and
 * hands a copy of those settings to a new instruction screen.
 */
#include "screens/ident_view/face/vendor/KavriFacetecInstructionCompositeOverlayView.hpp"

namespace kavri {

KavriFacetecInstructionCompositeOverlayView::KavriFacetecInstructionCompositeOverlayView()
    : KavriFacetecInstructionCompositeOverlayView(KavriFacetecInstructionsOverlayView::Session{}) {}

KavriFacetecInstructionCompositeOverlayView::KavriFacetecInstructionCompositeOverlayView(
    KavriFacetecInstructionsOverlayView::Session session)
    : KavriCompositeOverlay({}), session(std::move(session)) {}

std::shared_ptr<platform::View> KavriFacetecInstructionCompositeOverlayView::createView(const platform::Rect& frame) {
    removeAllOverlays();
    addOverlay(std::make_shared<KavriFacetecInstructionsOverlayView>(session));
    return KavriCompositeOverlay::createView(frame);
}

std::shared_ptr<KavriFacetecInstructionsOverlayView> KavriFacetecInstructionCompositeOverlayView::instruction() const {
    // Before any createView() there is no child. The first child is cast, so a child of another
    // type also gives none.
    return children().empty() ? nullptr
                              : std::dynamic_pointer_cast<KavriFacetecInstructionsOverlayView>(children().front());
}

}  // namespace kavri
