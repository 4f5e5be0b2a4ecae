#pragma once

#include "platform/foundation/Geometry.hpp"
#include "screens/ident_view/design_info/CardDesignInfo.hpp"

namespace kavri {

/// Where the head sits inside its instruction animation (design units). Immutable.
class HeadDesignInfo {
public:
    static constexpr double NEW_HEAD_VERTIAL_PADDING = 10;
    static constexpr double NEW_HEAD_HORIZONTAL_PADDING = 3;

    HeadDesignInfo(platform::Size headSize, platform::Size headFrameSize, DesignPadding headPadding)
        : headSize(headSize), headFrameSize(headFrameSize), headPadding(headPadding) {}

    const platform::Size headSize;
    const platform::Size headFrameSize;
    const DesignPadding headPadding;

    /// The animation frame's rectangle for a face hole `hole`: the head scaled to fit the hole
    /// less the paddings, the frame centred horizontally on the hole with its top 20 points below
    /// the design's offset above the hole's top. The right offset is not used.
    platform::Rect frameRect(const platform::Rect& hole) const;
};

}  // namespace kavri
