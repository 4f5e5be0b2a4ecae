#pragma once

#include <array>
#include <optional>

#include "basics/KavriCaptureControllerProtocol.hpp"
#include "platform/foundation/Geometry.hpp"

namespace kavri {

struct KavriTrackingResult;

/// The document's corners on screen, as the tracking card lights its corner marks from them.
///
/// The camera frame is portrait (its long side vertical) and fills the screen's height, centred
/// horizontally, as the aspect-fill preview shows it. The projection runs in single precision,
/// like the tracker's homography it starts from.
struct TrackedDocumentOnScreen {
    /// In the order the tracker's target rectangle gives them: top left, top right, bottom right,
    /// bottom left of the target (screen points).
    std::array<platform::Point, 4> points;
    /// The smallest rectangle holding the four points.
    platform::Rect bounds;

    /// Maps the target's corners through the result's homography into the camera frame, then
    /// rotates them by `cameraAngle` (radians) and scales the frame of `camera` dimensions
    /// (sensor orientation, width the long side) onto `screen`.
    static TrackedDocumentOnScreen project(const KavriTrackingResult& result, KavriCameraDimensions camera,
                                           float cameraAngle, platform::Size screen);
    /// The same from the four frame points (top left, top right, bottom right, bottom left).
    static TrackedDocumentOnScreen project(const std::array<float, 8>& framePoints, KavriCameraDimensions camera,
                                           float cameraAngle, platform::Size screen);
};

/// The four points of a quadrilateral named by where they sit on screen.
struct ScreenCorners {
    platform::Point leftTop, rightTop, leftBottom, rightBottom;

    /// Sorts by y (stable, so equal y keep their given order); of the upper two and of the lower
    /// two, the one with the smaller x is the left one, the earlier one when both x are equal.
    static ScreenCorners sorted(const std::array<platform::Point, 4>& points);
};

/// What the card shows for one tracked document: the band that lights a corner mark when the
/// matching document corner lies inside it, and the lit corner frame's offset and height.
struct CardCornerHighlight {
    /// A corner lights when its point lies in the band, the band's right and bottom edges
    /// excluded. Spans the card's width and, vertically, the card and the document (clamped to 10 points
    /// below the top and 20 above the bottom of the root view), plus the border thickness.
    platform::Rect band;
    bool isLeftTopCornerHighlighted = false;
    bool isRightTopCornerHighlighted = false;
    bool isLeftBottomCornerHighlighted = false;
    bool isRightBottomCornerHighlighted = false;
    /// Offset of the lit frame's top from the card's top; never positive.
    double highlightedTopCornerMargin = 0;
    /// Height of the lit frame, without the border thickness.
    double highlightedMashHeight = 0;

    /// `card` is the card's cut-out, `rootHeight` the height of the card's root view (none when
    /// it has no root view), both in points.
    static CardCornerHighlight compute(const TrackedDocumentOnScreen& document, const platform::Rect& card,
                                       std::optional<double> rootHeight, double borderThickness);
};

}  // namespace kavri
