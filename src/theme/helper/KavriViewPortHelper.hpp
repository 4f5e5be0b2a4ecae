#pragma once

#include <cstdint>

namespace kavri {

/// The size of a document frame of a given aspect ratio that fits a screen.
class KavriViewPortHelper {
public:
    struct ViewPort {
        double height = 0;
        double width = 0;
    };

    /// The largest frame of ratio ratioH : ratioW whose area is one of 85 %, 80 %, ... 5 % of the
    /// screen's and that leaves more than 20 points on each side; (0, 0) when none fits or an
    /// argument is not positive.
    static ViewPort calculateViewPort(double screenH, double screenW, int64_t ratioH, int64_t ratioW);
};

}  // namespace kavri
