#pragma once

#include "platform/foundation/Geometry.hpp"

namespace kavri {

/// Offsets, in design units, of a card or a head from the top and right edges of its
/// instruction animation's frame.
struct DesignPadding {
    double top = 0;
    double right = 0;
};

/// The scale that fits `content` (design units) into `hole` less `horizontalPadding` on the left
/// and right and `verticalPadding` at the top and bottom.
double designScale(const platform::Size& content, const platform::Rect& hole, double horizontalPadding,
                   double verticalPadding);

/// Where the card sits inside its instruction animation (design units), so that a screen can
/// scale and place the whole animation frame with the drawn card lying in the mask's hole.
/// Immutable.
class CardDesignInfo {
public:
    static constexpr double NEW_CARD_VERTIAL_PADDING = 5;
    static constexpr double NEW_CARD_HORIZONTAL_PADDING = 10;

    CardDesignInfo(platform::Size cardSize, platform::Size cardFrameSize, DesignPadding cardPadding)
        : cardSize(cardSize), cardFrameSize(cardFrameSize), cardPadding(cardPadding) {}

    const platform::Size cardSize;
    const platform::Size cardFrameSize;
    const DesignPadding cardPadding;

    /// The animation frame's rectangle for a card hole `hole`: the card, scaled to fit the hole
    /// less the paddings, centred in it, and the frame around it by the design's offsets, moved
    /// half the horizontal padding to the right. It may reach beyond the hole and the screen.
    platform::Rect zoomRect(const platform::Rect& hole) const;
};

}  // namespace kavri
