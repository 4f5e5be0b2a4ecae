#pragma once

#include <algorithm>
#include <cmath>

#include "platform/foundation/Geometry.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/Image.hpp"

namespace kavri::test {

/// What a rendered picture shows of an outline image laid in `frame` (points; the picture has
/// `scale` pixels per point): along the row of its top edge that crosses the most ink, how many
/// separate runs of ink (dots) there are, whether all of that ink has the colour `ink`, and
/// whether the middle of the frame is clear. A solid line gives one run, no outline none.
struct DottedOutline {
    int dots = 0;
    bool inkColoured = true;
    bool middleClear = false;

    static DottedOutline probe(const platform::Image& picture, const platform::Rect& frame, double scale,
                               const platform::Color& ink) {
        DottedOutline seen;
        const int left = static_cast<int>(std::ceil(frame.minX() * scale));
        const int right = static_cast<int>(std::floor(frame.maxX() * scale));
        const int top = static_cast<int>(std::floor(frame.minY() * scale));
        // The top edge's band: a twentieth of the height, at least two pixels.
        const int bottom = top + std::max(2, static_cast<int>(frame.height() * scale / 20));
        for (int y = top; y <= bottom; ++y) {
            int runs = 0;
            bool inRun = false;
            for (int x = left; x < right; ++x) {
                const auto pixel = picture.pixel(x, y);
                const bool painted = pixel.alpha > 0.5;
                if (painted && !inRun) ++runs;
                inRun = painted;
                const bool solid = pixel.alpha > 0.95;
                if (solid && (std::abs(pixel.red - ink.red) > 0.05 || std::abs(pixel.green - ink.green) > 0.05 ||
                              std::abs(pixel.blue - ink.blue) > 0.05)) {
                    seen.inkColoured = false;
                }
            }
            seen.dots = std::max(seen.dots, runs);
        }
        const auto middle =
            picture.pixel(static_cast<int>(frame.midX() * scale), static_cast<int>(frame.midY() * scale));
        seen.middleClear = middle.alpha == 0;
        return seen;
    }
};

}  // namespace kavri::test
