#include "theme/helper/KavriViewPortHelper.hpp"

#include <cmath>

namespace kavri {

KavriViewPortHelper::ViewPort KavriViewPortHelper::calculateViewPort(double screenH, double screenW, int64_t ratioH,
                                                                     int64_t ratioW) {
    if (!(screenH > 0) || !(screenW > 0) || ratioH <= 0 || ratioW <= 0) return {};
    const double k = static_cast<double>(ratioH) * static_cast<double>(ratioW) / (screenH * screenW);
    constexpr double kMinimumMargin = 20;
    // The area ratios come from repeated subtraction, as the layouts were tuned with: after the
    // 17th attempt the value falls just below zero and the search ends.
    for (double area = 0.85; area > 0; area -= 0.05) {
        const double scale = std::sqrt(area / k);
        const double height = static_cast<double>(ratioH) * scale;
        const double width = static_cast<double>(ratioW) * scale;
        if (height > 0 && width > 0 && (screenH - height) / 2 > kMinimumMargin &&
            (screenW - width) / 2 > kMinimumMargin) {
            return {height, width};
        }
    }
    return {};
}

}  // namespace kavri
