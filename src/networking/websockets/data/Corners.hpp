#pragma once

#include <algorithm>
#include <array>

#include "platform/foundation/Geometry.hpp"
#include "platform/foundation/Object.hpp"

namespace kavri {

/// The four corners of a document in pixels of the image they belong to (x right, y down), in
/// the order top-left, top-right, bottom-right, bottom-left. All eight coordinates 0 means no
/// corners are known. Derived shapes are new objects; arithmetic is single precision.
class Corners : public platform::Object {
public:
    Corners() = default;
    Corners(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
        : x1(x1), y1(y1), x2(x2), y2(y2), x3(x3), y3(y3), x4(x4), y4(y4) {}

    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;

    std::array<float, 8> array() const { return {x1, y1, x2, y2, x3, y3, x4, y4}; }
    Corners multipliedBy(float factorX, float factorY) const {
        return {x1 * factorX, y1 * factorY, x2 * factorX, y2 * factorY,
                x3 * factorX, y3 * factorY, x4 * factorX, y4 * factorY};
    }
    float width() const { return std::max({x1, x2, x3, x4}) - std::min({x1, x2, x3, x4}); }
    float height() const { return std::max({y1, y2, y3, y4}) - std::min({y1, y2, y3, y4}); }
    /// The bounding rectangle.
    platform::Rect cgRect() const {
        return {std::min({x1, x2, x3, x4}), std::min({y1, y2, y3, y4}), width(), height()};
    }
    bool isEmpty() const {
        return x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0 && x3 == 0 && y3 == 0 && x4 == 0 && y4 == 0;
    }
};

}  // namespace kavri
