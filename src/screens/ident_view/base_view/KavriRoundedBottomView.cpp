/*
 * Gives the bottom card a minimum content height, which is skipped on small phone screens.
 */
#include "screens/ident_view/base_view/KavriRoundedBottomView.hpp"

#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

int KavriRoundedBottomView::minHeight() const {
    return UIScreenExtension::isSmallPhoneScreen() ? 0 : 190;
}

void KavriRoundedBottomView::initCommon() {
    KavriRoundedView::initCommon();
    // A minHeight() of 0, as a subclass may return, adds no constraint.
    if (const int height = minHeight(); height > 0) {
        contentView->heightAnchor().constraintGreaterThanOrEqual(height)->setActive(true);
    }
}

}  // namespace kavri
