#pragma once

#include <algorithm>

namespace kavri::platform {

/// An sRGB colour with straight (not premultiplied) alpha, each component 0...1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    static constexpr Color white(double w, double a = 1) { return {w, w, w, a}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color whiteColor() { return {1, 1, 1, 1}; }
    /// The platform's plain gray (half white), the fallback of a colour role without a colour.
    static constexpr Color gray() { return {0.5, 0.5, 0.5, 1}; }
    static constexpr Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static constexpr Color redColor() { return {1, 0, 0, 1}; }
    static constexpr Color greenColor() { return {0, 1, 0, 1}; }
    static constexpr Color blueColor() { return {0, 0, 1, 1}; }

    Color withAlphaComponent(double a) const { return {red, green, blue, std::clamp(a, 0.0, 1.0)}; }
    bool isClear() const { return alpha <= 0; }
    bool operator==(const Color&) const = default;
};

}  // namespace kavri::platform
