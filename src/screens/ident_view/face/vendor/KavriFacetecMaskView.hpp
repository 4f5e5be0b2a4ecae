#pragma once

#include "screens/ident_view/base_view/KavriBaseMaskView.hpp"

namespace kavri {

/// The opaque gray full-screen mask of the face-liveness instruction, with an oval hole outlined
/// in white. The oval is sized from the view's width on a design 1125 points wide; its top is
/// 80, 90 or 110 points by screen class. Both highlight states look the same.
class KavriFacetecMaskView : public KavriBaseMaskView {
public:
    using KavriBaseMaskView::KavriBaseMaskView;

    const double originalDesignMaskW = 839;
    const double originalDesignMaskH = 1023;
    const double originalDeviceW = 1125;
    const double STROKE_WIDTH = 5;
    /// The gray outside the oval, and the colour of the instruction's cover view.
    static constexpr platform::Color maskGray = platform::Color::rgba(0.33, 0.33, 0.33);

    /// The rectangle the oval is inscribed in.
    platform::Rect maskRect() const override;

    /// Adds `view` over the oval's rectangle: its top `marginTop` below the oval's, centred, as
    /// wide as the oval plus (right - left) and as high plus (bottom - top); then lays out.
    void addViewAtMaskOval(const std::shared_ptr<platform::View>& view, double marginLeft, double marginTop,
                           double marginRight, double marginBottom);

protected:
    /// An oval inscribed in maskRect() in the gray, outlined in white in both highlight states.
    std::optional<MaskShape> maskShape(const std::optional<platform::Color>& strokeColor) const override;
};

}  // namespace kavri
