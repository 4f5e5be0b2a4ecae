/*
 * Carries out the Vector3f steps that need more than one line: projective division, conversion to
 * a point with saturating truncation, and the corner list of an image.
 */
#include "basics/Vector3f.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kavri {

namespace {
double truncatedToInt64(float value) {
    if (std::isnan(value)) return 0.0;
    // 2^63 is exactly representable; every float at or beyond it is outside int64.
    constexpr float kLimit = 9223372036854775808.0f;
    if (value >= kLimit) return static_cast<double>(std::numeric_limits<int64_t>::max());
    if (value < -kLimit) return static_cast<double>(std::numeric_limits<int64_t>::min());
    // Example: 3.7 gives 3.0, −3.7 gives −3.0, 1e20 gives the int64 maximum as a double.
    return static_cast<double>(static_cast<int64_t>(value));
}
}  // namespace

Vector3f Vector3f::dividedByZ() const {
    if (z() == 0.0f) return *this;
    return Vector3f(x() / z(), y() / z(), 1.0f);
}

platform::Point Vector3f::cgPoint() const {
    return {truncatedToInt64(x()), truncatedToInt64(y())};
}

std::vector<Vector3f> Vector3f::rectangle(float width, float height) {
    // Example: 640 × 480 gives (0, 0), (639, 0), (639, 479), (0, 479).
    return {Vector3f(0, 0, 1), Vector3f(width - 1, 0, 1), Vector3f(width - 1, height - 1, 1),
            Vector3f(0, height - 1, 1)};
}

}  // namespace kavri
