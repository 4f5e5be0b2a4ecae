#pragma once

#include "screens/ident_view/base_view/KavriBaseMaskView.hpp"

namespace kavri {

/// The mask with an oval hole for the face, sized from the view's width on a design of
/// 1125 points width, its top by the screen's size class.
class KavriTransparentFaceMaskView : public KavriBaseMaskView {
public:
    using KavriBaseMaskView::KavriBaseMaskView;

    const double originalDesignMaskW = 839;
    const double originalDesignMaskH = 1023;
    const double originalDeviceW = 1125;
    const double STROKE_WIDTH = 5;

    /// The rectangle the oval is inscribed in.
    platform::Rect maskRect() const override;

    /// Adds `view` over the oval's rectangle (as addViewAtMaskShape) and lays the mask out at once.
    void addViewAtMaskOval(const std::shared_ptr<platform::View>& view, double marginLeft, double marginTop,
                           double marginRight, double marginBottom);

protected:
    /// An oval inscribed in maskRect(), its outline STROKE_WIDTH wide.
    std::optional<MaskShape> maskShape(const std::optional<platform::Color>& strokeColor) const override;
};

}  // namespace kavri
