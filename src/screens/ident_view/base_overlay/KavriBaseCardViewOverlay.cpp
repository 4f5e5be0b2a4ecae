/*
 * Registers the shared card layout once and loads it as a mask overlay whose mask is a transparent
 * card. It then colours the card's lit corners in the tracking colour.
 */
#include "screens/ident_view/base_overlay/KavriBaseCardViewOverlay.hpp"

#include "theme/KavriStyle.hpp"

namespace kavri {

void KavriBaseCardViewOverlay::registerCardLayout() {
    // The function-local static calls registerNib only on the first call, however many card
    // overlay classes call this.
    static const bool registered =
        (platform::Nib::registerNib(cardLayoutName, KavriBaseMaskOverlay<KavriTransparentCardView>::maskLayout), true);
    (void)registered;
}

std::shared_ptr<KavriTransparentCardView> KavriBaseCardViewOverlay::cardView() const {
    // Null when the mask outlet has expired or the mask is not a transparent card.
    return std::dynamic_pointer_cast<KavriTransparentCardView>(maskView.lock());
}

std::shared_ptr<platform::View> KavriBaseCardViewOverlay::createView(const platform::Rect& frame) {
    registerCardLayout();
    auto root = KavriBaseMaskOverlay::createView(frame);
    if (auto card = cardView()) card->highlightedCornerColor = KavriStyle::color(KavriStyle::Color::Primary_Tracking);
    return root;
}

}  // namespace kavri
