#pragma once

#include "screens/ident_view/base_view/KavriBaseMaskView.hpp"

namespace kavri {

/// The mask with a card-shaped hole and four corner marks that light up one by one as the
/// tracker finds the document's corners. The hole's width follows the view's width and its top
/// the screen's height, both from a design screen of 376 × 813 points.
class KavriTransparentCardView : public KavriBaseMaskView {
public:
    using KavriBaseMaskView::KavriBaseMaskView;

    bool isLeftTopCornerHighlighted = false;
    bool isLeftBottomCornerHighlighted = false;
    bool isRightTopCornerHighlighted = false;
    bool isRightBottomCornerHighlighted = false;

    const double originalDesignMaskW = 334;
    const double originalDesignMaskH = 220.27;
    const double originalDeviceW = 376;
    const double originalDeviceH = 813;
    const double originalTopMargin = 123;
    const double CORNER_RADIOUS = 10;
    const double STROKE_WIDTH = 5;
    const double radius = 10;
    const double highlightedCornerBorderThickness = 5;
    const double verticalCornerLength = 21;
    const double horizontalCornerLength = 28;

    platform::Color highlightedCornerColor = platform::Color::rgba(0x28 / 255.0, 0xEB / 255.0, 0xCA / 255.0);
    platform::Color normalCornerColor = platform::Color::rgba(0xD0 / 255.0, 0xEC / 255.0, 0xFF / 255.0);
    /// Moves the corner frame down by this much.
    double highlightedTopCornerMargin = 0;
    /// When above 0, the hole's height (callers set the hole's width for a square hole).
    double customizedMaskHeight = 0;
    /// When above 0, the corner frame's height instead of the hole's.
    double highlightedMashHeight = 0;

    platform::Rect maskRect() const override;
    /// The mask, then the corner marks (recomputed on every draw).
    void draw(platform::GraphicsContext& context, const platform::Rect& rect) override;

protected:
    /// A rounded rectangle over maskRect(), its outline STROKE_WIDTH wide.
    std::optional<MaskShape> maskShape(const std::optional<platform::Color>& strokeColor) const override;

private:
    void drawCorners(platform::GraphicsContext& context, const platform::Rect& frame, double marginTop) const;
};

}  // namespace kavri
