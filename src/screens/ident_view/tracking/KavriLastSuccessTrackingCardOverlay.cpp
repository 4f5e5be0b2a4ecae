/*
 * Redraws the card view at each showing with all four corners lit in the confirmation colour. The
 * lit frame's offset and height are copied from the geometry the tracking card last stored
 * process-wide.
 */
#include "screens/ident_view/tracking/KavriLastSuccessTrackingCardOverlay.hpp"

#include "screens/ident_view/tracking/KavriLastCardResult.hpp"
#include "screens/ident_view/tracking/KavriTrackingCardOverlay.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {

void KavriLastSuccessTrackingCardOverlay::onShow(const std::shared_ptr<KavriServiceBase>&) {
    auto card = cardView();
    if (!card) return;
    const auto& last = KavriLastCardResult::shared();
    card->highlightedCornerColor = KavriStyle::color(KavriStyle::Color::Confirmation);
    setAllCornersHighlighted(*card, true);
    card->highlightedTopCornerMargin = last.highlightedTopCornerMargin;
    card->highlightedMashHeight = last.highlightedMashHeight;
    card->setNeedsDisplay();
}

}  // namespace kavri
