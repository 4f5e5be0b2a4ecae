/*
 * Tints the card's progress bar Primary before the titled overlay's own show logic runs, and
 * passes progress values to the bar; both do nothing without a bottomView.
 */
#include "screens/ident_view/base_overlay/KavriProgressbarTitleMessageBottomViewOverlay.hpp"

#include "theme/KavriStyle.hpp"

namespace kavri {

void KavriProgressbarTitleMessageBottomViewOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    if (bottomView) bottomView->progressBarView->progressTintColor = KavriStyle::color(KavriStyle::Color::Primary);
    KavriTitledBottomViewOverlay::onShow(service);
}

void KavriProgressbarTitleMessageBottomViewOverlay::setProgress(float progress) {
    if (bottomView) bottomView->progressBarView->setProgress(progress);
}

}  // namespace kavri
