#pragma once

#include <memory>

#include "screens/ident_view/base_overlay/KavriBaseCardViewOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "screens/ident_view/security/KavriSecurityProcessingHeaderView.hpp"

namespace kavri {

/// Shown while the server analyses the security-feature frames: the card with the last corner
/// highlight, a dark "analysing" header over the middle of the card's cut-out, the message card
/// at the bottom, the loading animation and the close button (children in that order, the close
/// button on top). It stays until the presenter replaces it.
///
/// Every showing adds a new header and takes the one of the showing before off; the timed event
/// of the screen runs from each showing to its clean-up. Main queue only.
class KavriSecurityProcessingCardOverlay : public KavriCompositeOverlay {
public:
    static constexpr double HEADER_HORIZONTAL_PADDING = 20;
    static constexpr double HEADER_MIN_HEIGHT = 70;

    /// `cardOverlay` draws the card and its cut-out, `messageOverlay` the bottom card with the
    /// analysing message; a close button is added on top.
    KavriSecurityProcessingCardOverlay(std::shared_ptr<KavriBaseCardViewOverlay> cardOverlay,
                                       std::shared_ptr<KavriOverlayView> messageOverlay);

    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;

    /// The header of the current showing; none before the first.
    const std::shared_ptr<KavriSecurityProcessingHeaderView>& headerView() const { return header; }

private:
    std::shared_ptr<KavriSecurityProcessingHeaderView> header;
    const std::shared_ptr<KavriBaseCardViewOverlay> cardOverlay;
};

}  // namespace kavri
