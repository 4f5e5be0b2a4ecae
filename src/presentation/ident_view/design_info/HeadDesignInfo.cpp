/*
 * Scales a head frame to fit the hole's padded area and places it centred horizontally near the
 * hole's top.
 */
#include "presentation/ident_view/design_info/HeadDesignInfo.hpp"

#include <algorithm>

namespace kavri {

platform::Rect HeadDesignInfo::frameRect(const platform::Rect& hole) const {
    // The smaller ratio makes the head fit in both directions. The top then moves up by the scaled
    // headPadding.top and down by 20 points.
    const double scale = std::min((hole.width() - 2 * NEW_HEAD_HORIZONTAL_PADDING) / headSize.width,
                                  (hole.height() - 2 * NEW_HEAD_VERTIAL_PADDING) / headSize.height);
    const double width = headFrameSize.width * scale;
    const double height = headFrameSize.height * scale;
    return {hole.midX() - width / 2, hole.minY() - headPadding.top * scale + 20, width, height};
}

}  // namespace kavri
