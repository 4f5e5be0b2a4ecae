#pragma once

#include <array>

#include "basics/Vector3f.hpp"

namespace kavri {

/// A 3×3 single-precision matrix, row by row: element (row, column) is at 3 × row + column.
/// Carries the tracker's homography and the frame-to-view scale-and-shift matrices.
class Matrix3f {
public:
    Matrix3f() = default;
    Matrix3f(float m11, float m12, float m13, float m21, float m22, float m23, float m31, float m32, float m33)
        : values_{m11, m12, m13, m21, m22, m23, m31, m32, m33} {}

    /// The element at (row, column); 0 outside 0...2.
    float getAt(int row, int column) const {
        if (row < 0 || row > 2 || column < 0 || column > 2) return 0.0f;
        return values_[static_cast<size_t>(3 * row + column)];
    }

    /// This matrix times `other`, summed left to right in single precision.
    Vector3f multiply(const Vector3f& other) const {
        const float a = other.x(), b = other.y(), c = other.z();
        float result[3];
        for (int row = 0; row < 3; ++row) {
            float sum = 0.0f + values_[static_cast<size_t>(3 * row)] * a;
            sum = sum + values_[static_cast<size_t>(3 * row + 1)] * b;
            sum = sum + values_[static_cast<size_t>(3 * row + 2)] * c;
            result[row] = sum;
        }
        return Vector3f(result[0], result[1], result[2]);
    }

private:
    std::array<float, 9> values_{};
};

}  // namespace kavri
