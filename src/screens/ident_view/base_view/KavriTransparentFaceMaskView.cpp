/*
 * Computes an oval hole from the view's width and the screen's size class, and places views over
 * the oval's rectangle.
 */
#include "screens/ident_view/base_view/KavriTransparentFaceMaskView.hpp"

#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

platform::Rect KavriTransparentFaceMaskView::maskRect() const {
    const double viewWidth = bounds().width();
    // Example: a 375-point view gives an oval 279.67 wide and 341 high at x 47.67. Its top is 60,
    // 70 or 90 points for small, medium and other screens.
    const double width = viewWidth * originalDesignMaskW / originalDeviceW;
    const double height = width * originalDesignMaskH / originalDesignMaskW;
    const double top = UIScreenExtension::isSmallPhoneScreen()    ? 60
                       : UIScreenExtension::isMediumPhoneScreen() ? 70
                                                                  : 90;
    return {viewWidth / 2 - width / 2, top, width, height};
}

std::optional<KavriBaseMaskView::MaskShape> KavriTransparentFaceMaskView::maskShape(
    const std::optional<platform::Color>& strokeColor) const {
    return MaskShape{platform::BezierPath::oval(maskRect()), maskColor, STROKE_WIDTH, strokeColor};
}

void KavriTransparentFaceMaskView::addViewAtMaskOval(const std::shared_ptr<platform::View>& view, double marginLeft,
                                                     double marginTop, double marginRight, double marginBottom) {
    // maskRect() reads the current bounds width, so a call made before the view is sized places
    // the view by that width.
    addViewAtRect(view, maskRect(), marginLeft, marginTop, marginRight, marginBottom);
    layoutIfNeeded();
}

}  // namespace kavri
