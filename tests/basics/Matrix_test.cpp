/*
 * Tests the 3 × 3 float matrix and the three-element vector it works on. It covers matrix-vector
 * products, division by z, conversion to an integer point with truncation and saturation, the
 * corners of a pixel rectangle, and element-wise equality with out-of-range indices ignored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "basics/Matrix3f.hpp"
#include "basics/Vector3f.hpp"

namespace kavri {
namespace {

TEST(MatrixTest, MultiplyExamples) {
    Matrix3f identity(1, 0, 0, 0, 1, 0, 0, 0, 1);
    EXPECT_EQ(identity.multiply(Vector3f(3, -4, 5)), Vector3f(3, -4, 5));
    Matrix3f scaleShift(2, 0, 10, 0, 3, 20, 0, 0, 1);
    // Row by row: 2·1 + 0·1 + 10·1 = 12, 0·1 + 3·1 + 20·1 = 23, and the last row keeps z at 1.
    EXPECT_EQ(scaleShift.multiply(Vector3f(1, 1, 1)), Vector3f(12, 23, 1));
    // A default-built matrix is all zeros, so every product is the zero vector.
    EXPECT_EQ(Matrix3f().multiply(Vector3f(1, 2, 3)), Vector3f(0, 0, 0));
    // getAt takes the row, then the column, counting from zero: row 1, column 2 holds 20.
    EXPECT_EQ(scaleShift.getAt(1, 2), 20);
}

TEST(VectorTest, DividedByZ) {
    EXPECT_EQ(Vector3f(4, 6, 2).dividedByZ(), Vector3f(2, 3, 1));
    // A zero z, positive or negative, leaves the vector as it is instead of dividing.
    EXPECT_EQ(Vector3f(4, 6, 0).dividedByZ(), Vector3f(4, 6, 0));
    EXPECT_EQ(Vector3f(4, 6, -0.0f).dividedByZ(), Vector3f(4, 6, 0));
    auto nanZ = Vector3f(4, 6, std::nanf("")).dividedByZ();
    EXPECT_TRUE(std::isnan(nanZ.x()));
    // A NaN z still divides, making x NaN, and z is set to 1.
    EXPECT_EQ(nanZ.z(), 1.0f);
}

TEST(VectorTest, CgPointTruncatesTowardZeroAndNeverOverflows) {
    const float inf = std::numeric_limits<float>::infinity();
    const double maxInt64 = static_cast<double>(std::numeric_limits<int64_t>::max());
    const double minInt64 = static_cast<double>(std::numeric_limits<int64_t>::min());
    struct Case {
        float x, y;
        double px, py;
    };
    // Truncation goes toward zero (2.9 to 2, −2.9 to −2), NaN becomes 0, and infinities or 1e30
    // saturate at the int64 limits; −2^63 is exactly representable and maps to the minimum.
    const Case cases[] = {
        {2.9f, -2.9f, 2, -2},
        {0.0f, -0.4f, 0, 0},
        {std::nanf(""), 7.5f, 0, 7},
        {inf, -inf, maxInt64, minInt64},
        {1e30f, -1e30f, maxInt64, minInt64},
        {-9223372036854775808.0f, 0, minInt64, 0},
    };
    for (const auto& c : cases) {
        auto point = Vector3f(c.x, c.y, 1).cgPoint();
        EXPECT_EQ(point.x, c.px) << c.x;
        EXPECT_EQ(point.y, c.py) << c.y;
    }
}

TEST(VectorTest, RectangleUsesTheLastPixelPosition) {
    // The corners use the last pixel positions, 639 and 479, running clockwise from the origin,
    // each with z 1.
    EXPECT_EQ(Vector3f::rectangle(640, 480), (std::vector<Vector3f>{Vector3f(0, 0, 1), Vector3f(639, 0, 1),
                                                                    Vector3f(639, 479, 1), Vector3f(0, 479, 1)}));
}

TEST(VectorTest, EqualityIsElementWiseWithNaNNeverEqual) {
    EXPECT_TRUE(Vector3f(1, 2, 3) == Vector3f(1, 2, 3));
    EXPECT_FALSE(Vector3f(1, 2, std::nanf("")) == Vector3f(1, 2, std::nanf("")));
    // IEEE comparison makes 0 and −0 equal, while NaN never equals NaN.
    EXPECT_TRUE(Vector3f(0.0f, 1, 1) == Vector3f(-0.0f, 1, 1));
    Vector3f v;
    v.setAt(1, 5);
    v.setAt(3, 9);  // outside: ignored
    EXPECT_EQ(v, Vector3f(0, 5, 0));
    // An index outside 0 to 2 reads as 0.
    EXPECT_EQ(v.getAt(7), 0.0f);
}

}  // namespace
}  // namespace kavri
