/*
 * Computes the oval hole of the face-liveness mask from the view's width and the screen class,
 * draws it as an oval on the gray with a white outline, and places views over the oval's rectangle
 * so they line up with the hole.
 */
#include "screens/ident_view/face/vendor/KavriFacetecMaskView.hpp"

#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

platform::Rect KavriFacetecMaskView::maskRect() const {
    const double viewWidth = bounds().width();
    // For example, a 375-point-wide view gives a width of 375 × 839 / 1125 ≈ 279.7 and a height of
    // 375 × 1023 / 1125 = 341, placed at x ≈ 187.5 − 139.8 = 47.7.
    const double width = viewWidth * originalDesignMaskW / originalDeviceW;
    const double height = width * originalDesignMaskH / originalDesignMaskW;
    const double top = UIScreenExtension::isSmallPhoneScreen()    ? 80
                       : UIScreenExtension::isMediumPhoneScreen() ? 90
                                                                  : 110;
    return {viewWidth * 0.5 - width * 0.5, top, width, height};
}

std::optional<KavriBaseMaskView::MaskShape> KavriFacetecMaskView::maskShape(
    const std::optional<platform::Color>&) const {
    return MaskShape{platform::BezierPath::oval(maskRect()), maskGray, STROKE_WIDTH, platform::Color::whiteColor()};
}

void KavriFacetecMaskView::addViewAtMaskOval(const std::shared_ptr<platform::View>& view, double marginLeft,
                                             double marginTop, double marginRight, double marginBottom) {
    addViewAtRect(view, maskRect(), marginLeft, marginTop, marginRight, marginBottom);
    // Applies the new constraints now rather than waiting for the next layout pass.
    layoutIfNeeded();
}

}  // namespace kavri
