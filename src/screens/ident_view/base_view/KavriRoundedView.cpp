/*
 * Applies the dark rounded card look after the base setup, and keeps a plain view's top corners
 * rounded.
 */
#include "screens/ident_view/base_view/KavriRoundedView.hpp"

#include "platform/ui/BezierPath.hpp"
#include "theme/extension/UIViewExtension.hpp"

namespace kavri {

void KavriRoundedView::initCommon() {
    KavriBaseView::initCommon();
    contentView->setAlpha(1.0);
    contentView->setBackgroundColor(platform::Color::white(backgroundGray, backgroundAlpha));
    layer()->cornerRadius = cornerRadius;
    setClipsToBounds(true);
}

// Rounding runs after the base layout on every pass, so it is redone whenever the view's size
// changes.
void KavriTopRoundedView::layoutSubviews() {
    platform::View::layoutSubviews();
    UIViewExtension::roundCorners(*this, platform::topLeft | platform::topRight, cornerRadius);
}

}  // namespace kavri
