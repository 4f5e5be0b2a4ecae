#pragma once

#include <array>
#include <vector>

#include "platform/foundation/Geometry.hpp"

namespace kavri {

/// A 3-vector of single-precision floats; a point (x, y) is held as (x, y, 1).
class Vector3f {
public:
    Vector3f() = default;
    Vector3f(float v1, float v2, float v3) : vals_{v1, v2, v3} {}

    float x() const { return vals_[0]; }
    float y() const { return vals_[1]; }
    float z() const { return vals_[2]; }
    /// Element i; 0 outside 0...2.
    float getAt(int i) const { return i >= 0 && i < 3 ? vals_[static_cast<size_t>(i)] : 0.0f; }
    /// Sets element i; ignored outside 0...2.
    void setAt(int i, float value) {
        if (i >= 0 && i < 3) vals_[static_cast<size_t>(i)] = value;
    }

    /// (x / z, y / z, 1); the vector unchanged when z is 0 or -0 (a NaN z divides).
    Vector3f dividedByZ() const;

    /// x and y truncated toward zero, as a point. A NaN coordinate becomes 0 and one beyond the
    /// signed 64-bit range the nearest end of that range, so a degenerate homography yields a
    /// far-away point instead of undefined behaviour.
    platform::Point cgPoint() const;

    /// The corners of a width × height image as points: top left, top right, bottom right,
    /// bottom left, using the last pixel's position (width − 1, height − 1).
    static std::vector<Vector3f> rectangle(float width, float height);

    /// Element-wise single-precision equality: NaN never equals, 0 equals −0.
    bool operator==(const Vector3f& other) const { return x() == other.x() && y() == other.y() && z() == other.z(); }

private:
    std::array<float, 3> vals_{0.0f, 0.0f, 0.0f};
};

}  // namespace kavri
