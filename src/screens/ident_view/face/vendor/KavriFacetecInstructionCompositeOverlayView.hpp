#pragma once

#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "screens/ident_view/face/vendor/KavriFacetecInstructionsOverlayView.hpp"

namespace kavri {

/// The vendor face-liveness instruction as the presenter registers it: every showing builds a
/// new instruction screen, so that a vendor session's end reaches only the screen that opened it.
class KavriFacetecInstructionCompositeOverlayView : public KavriCompositeOverlay {
public:
    KavriFacetecInstructionCompositeOverlayView();
    explicit KavriFacetecInstructionCompositeOverlayView(KavriFacetecInstructionsOverlayView::Session session);

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;

    /// The instruction screen of the current showing (none before the first).
    std::shared_ptr<KavriFacetecInstructionsOverlayView> instruction() const;

private:
    const KavriFacetecInstructionsOverlayView::Session session;
};

}  // namespace kavri
