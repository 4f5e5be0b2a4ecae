#include "screens/ident_view/tracking/TrackingCardGeometry.hpp"

#include <algorithm>
#include <cmath>

#include "basics/Matrix3f.hpp"
#include "services/system/KavriTrackingService.hpp"

namespace kavri {

TrackedDocumentOnScreen TrackedDocumentOnScreen::project(const KavriTrackingResult& result,
                                                         KavriCameraDimensions camera, float cameraAngle,
                                                         platform::Size screen) {
    // The same frame corners the step services send with their requests.
    return project(result.corners()->array(), camera, cameraAngle, screen);
}

TrackedDocumentOnScreen TrackedDocumentOnScreen::project(const std::array<float, 8>& framePoints,
                                                         KavriCameraDimensions camera, float cameraAngle,
                                                         platform::Size screen) {
    const float width = static_cast<float>(camera.width);
    const float height = static_cast<float>(camera.height);
    const float screenWidth = static_cast<float>(screen.width);
    // The frame's long side fills the screen's height; the short side is centred and, when the
    // scaled frame is wider than the screen, reaches beyond both edges (negative offset).
    const float s = static_cast<float>(screen.height) / width;
    const float tx = (height * s - screenWidth) * -0.5f;
    const float cosA = std::cos(cameraAngle);
    const float sinA = std::sin(cameraAngle);
    const Matrix3f rotation(cosA, sinA, 0, -sinA, cosA, 0, 0, 0, 1);
    const Matrix3f scale(s, 0, tx, 0, s, 0, 0, 0, 1);

    TrackedDocumentOnScreen out;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (size_t i = 0; i < 4; ++i) {
        const Vector3f framePoint(framePoints[2 * i], framePoints[2 * i + 1], 1);
        const Vector3f onScreen = scale.multiply(rotation.multiply(framePoint));
        out.points[i] = {onScreen.x(), onScreen.y()};
        if (i == 0) {
            minX = maxX = onScreen.x();
            minY = maxY = onScreen.y();
            continue;
        }
        minX = std::min(minX, onScreen.x());
        maxX = std::max(maxX, onScreen.x());
        minY = std::min(minY, onScreen.y());
        maxY = std::max(maxY, onScreen.y());
    }
    out.bounds = {minX, minY, maxX - minX, maxY - minY};
    return out;
}

ScreenCorners ScreenCorners::sorted(const std::array<platform::Point, 4>& points) {
    auto byY = points;
    std::stable_sort(byY.begin(), byY.end(),
                     [](const platform::Point& a, const platform::Point& b) { return a.y < b.y; });
    // Of a pair, the first is the left one unless the second lies strictly further left.
    const auto leftFirst = [](const platform::Point& first, const platform::Point& second) {
        return second.x < first.x ? std::pair{second, first} : std::pair{first, second};
    };
    const auto [leftTop, rightTop] = leftFirst(byY[0], byY[1]);
    const auto [leftBottom, rightBottom] = leftFirst(byY[2], byY[3]);
    return {leftTop, rightTop, leftBottom, rightBottom};
}

CardCornerHighlight CardCornerHighlight::compute(const TrackedDocumentOnScreen& document, const platform::Rect& card,
                                                 std::optional<double> rootHeight, double borderThickness) {
    // The band keeps 10 points below the top and 20 above the bottom of the root view.
    const double limit = rootHeight.value_or(0) - 20;
    const auto& b = document.bounds;
    double top = b.minY();
    if (b.minY() < 10) {
        top = 10;
    } else if (card.height() + b.minY() > limit) {
        top = limit - card.height();
    }
    double bottom = std::min(limit, b.maxY());
    // The band always covers the whole card.
    if (top > card.minY()) top = card.minY();
    if (card.maxY() > bottom) bottom = card.maxY();

    CardCornerHighlight out;
    out.band = {card.minX(), top, card.width(), (bottom - top) + borderThickness};
    const auto corners = ScreenCorners::sorted(document.points);
    out.isLeftTopCornerHighlighted = out.band.contains(corners.leftTop);
    out.isRightTopCornerHighlighted = out.band.contains(corners.rightTop);
    out.isLeftBottomCornerHighlighted = out.band.contains(corners.leftBottom);
    out.isRightBottomCornerHighlighted = out.band.contains(corners.rightBottom);
    out.highlightedTopCornerMargin = top - card.minY();
    out.highlightedMashHeight = bottom - top;
    return out;
}

}  // namespace kavri
