/*
 * Fits a design into a mask hole by one scale and, from it, places a card animation's frame so the
 * drawn card lands in the hole.
 */
#include "screens/ident_view/design_info/CardDesignInfo.hpp"

#include <algorithm>

namespace kavri {

double designScale(const platform::Size& content, const platform::Rect& hole, double horizontalPadding,
                   double verticalPadding) {
    // The tighter side wins: 100×60 content in a 220×110 hole with paddings 10 and 5 gives min(2,
    // 1.67) = 1.67.
    return std::min((hole.width() - 2 * horizontalPadding) / content.width,
                    (hole.height() - 2 * verticalPadding) / content.height);
}

platform::Rect CardDesignInfo::zoomRect(const platform::Rect& hole) const {
    const double hp = NEW_CARD_HORIZONTAL_PADDING;
    const double vp = NEW_CARD_VERTIAL_PADDING;
    const double scale = designScale(cardSize, hole, hp, vp);
    const double width = cardFrameSize.width * scale;
    const double height = cardFrameSize.height * scale;
    const double x =
        hole.maxX() - (hole.width() - cardSize.width * scale) / 2 + cardPadding.right * scale - width + hp / 2;
    const double y = hole.minY() + (hole.height() - cardSize.height * scale) / 2 - cardPadding.top * scale;
    return {x, y, width, height};
}

}  // namespace kavri
