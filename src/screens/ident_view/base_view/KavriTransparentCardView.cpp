/*
 * Computes a card-shaped hole for the mask from the view and screen sizes, and draws four L-shaped
 * corner marks around it. Each mark is drawn in the lit or normal colour according to its flag.
 * maskRect() feeds both maskShape(), which the base mask draws, and draw(), which frames the marks
 * around the same rectangle. Nothing is cached: every draw reads the current flags and sizes.
 */
#include "screens/ident_view/base_view/KavriTransparentCardView.hpp"

#include <numbers>

#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/Screen.hpp"

namespace kavri {

platform::Rect KavriTransparentCardView::maskRect() const {
    const double viewWidth = bounds().width();
    const double screenHeight = platform::Screen::main().bounds().height();
    // Example: a 376-point wide view gives a hole 334 wide at x 21. Its height is 220.27 unless
    // customizedMaskHeight is set, and its top is 123 on an 813-point high screen.
    const double width = originalDesignMaskW * viewWidth / originalDeviceW;
    const double height =
        customizedMaskHeight > 0 ? customizedMaskHeight : originalDesignMaskH * width / originalDesignMaskW;
    return {viewWidth / 2 - width / 2, originalTopMargin * screenHeight / originalDeviceH, width, height};
}

std::optional<KavriBaseMaskView::MaskShape> KavriTransparentCardView::maskShape(
    const std::optional<platform::Color>& strokeColor) const {
    return MaskShape{platform::BezierPath::roundedRect(maskRect(), CORNER_RADIOUS), maskColor, STROKE_WIDTH,
                     strokeColor};
}

void KavriTransparentCardView::draw(platform::GraphicsContext& context, const platform::Rect& rect) {
    KavriBaseMaskView::draw(context, rect);
    const double t = highlightedCornerBorderThickness;
    const auto hole = maskRect();
    // Growing the hole by half the line thickness on each side puts the marks' centre lines on the
    // hole's edge, since drawCorners insets them by that same half.
    platform::Rect frame{hole.minX() - t / 2, hole.minY() - t / 2, hole.width() + t, hole.height() + t};
    if (highlightedMashHeight > 0) frame.size.height = highlightedMashHeight + t;
    drawCorners(context, frame, highlightedTopCornerMargin);
}

void KavriTransparentCardView::drawCorners(platform::GraphicsContext& context, const platform::Rect& frame,
                                           double marginTop) const {
    constexpr double pi = std::numbers::pi;
    const double m = highlightedCornerBorderThickness / 2;
    const double r = radius;
    const double V = verticalCornerLength;
    const double H = horizontalCornerLength;
    const double x = frame.minX();
    const double y = frame.minY() + marginTop;
    const double w = frame.width();
    const double h = frame.height();

    // Each mark: a vertical leg along the side, a quarter arc round the corner, a horizontal leg.
    struct Mark {
        bool lit;
        platform::Point legStart, legEnd, arcCentre;
        double startAngle, endAngle;
        bool clockwise;
        platform::Point end;
    };
    // Top-left, worked through: the leg runs V = 21 points up, from y+V+r+m to y+r+m. The 10-point
    // arc round (x+r+m, y+r+m) then goes from angle π at (x+m, y+r+m) to 3π/2 at (x+r+m, y+m), and
    // a line runs H = 28 points right. The other three marks mirror this, with the bottom ones
    // measured up from y+h.
    const Mark marks[] = {
        {isLeftTopCornerHighlighted,
         {x + m, y + V + r + m},
         {x + m, y + r + m},
         {x + r + m, y + r + m},
         pi,
         3 * pi / 2,
         true,
         {x + H + r + m, y + m}},
        {isRightTopCornerHighlighted,
         {x + w - m, y + V + r + m},
         {x + w - m, y + r + m},
         {x + w - r - m, y + r + m},
         0,
         3 * pi / 2,
         false,
         {x + w - H - r - m, y + m}},
        {isLeftBottomCornerHighlighted,
         {x + m, y + h - V - r - m},
         {x + m, y + h - r - m},
         {x + r + m, y + h - r - m},
         pi,
         pi / 2,
         false,
         {x + H + r + m, y + h - m}},
        {isRightBottomCornerHighlighted,
         {x + w - m, y + h - V - r - m},
         {x + w - m, y + h - r - m},
         {x + w - r - m, y + h - r - m},
         0,
         pi / 2,
         true,
         {x + w - H - r - m, y + h - m}},
    };
    context.setLineWidth(highlightedCornerBorderThickness);
    for (const auto& mark : marks) {
        platform::BezierPath path;
        path.moveTo(mark.legStart);
        path.lineTo(mark.legEnd);
        path.addArc(mark.arcCentre, r, mark.startAngle, mark.endAngle, mark.clockwise);
        path.lineTo(mark.end);
        // The stroke colour is set for each mark separately, so each corner lights on its own.
        context.setStrokeColor(mark.lit ? highlightedCornerColor : normalCornerColor);
        context.stroke(path);
    }
}

}  // namespace kavri
