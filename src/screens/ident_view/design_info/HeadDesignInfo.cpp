/*
 * Places a head animation's frame over a face hole, scaled by the shared fit rule with the head's
 * own paddings.
 */
#include "screens/ident_view/design_info/HeadDesignInfo.hpp"

namespace kavri {

platform::Rect HeadDesignInfo::frameRect(const platform::Rect& hole) const {
    const double scale = designScale(headSize, hole, NEW_HEAD_HORIZONTAL_PADDING, NEW_HEAD_VERTIAL_PADDING);
    const double width = headFrameSize.width * scale;
    const double height = headFrameSize.height * scale;
    return {hole.midX() - width / 2, hole.minY() - headPadding.top * scale + 20, width, height};
}

}  // namespace kavri
