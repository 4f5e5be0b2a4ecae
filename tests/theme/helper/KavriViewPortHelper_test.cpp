/*
 * Checks calculateViewPort against a table of screen sizes and height:width ratios, and expects 0
 * × 0 for a screen too narrow for a margin or for a zero or negative ratio or screen size.
 */
#include "theme/helper/KavriViewPortHelper.hpp"

#include <gtest/gtest.h>

namespace kavri {
namespace {

TEST(KavriViewPortHelper, FitsTheLargestAreaWithMarginsAboveTwentyPoints) {
    struct Case {
        double screenH, screenW;
        int64_t ratioH, ratioW;
        double height, width;
    };
    const Case cases[] = {
        {667, 375, 297, 210, 460.7, 325.8},  // answers at area ratio 0.60
        {667, 375, 1, 1, 316.3, 316.3},      // a square at area ratio 0.40
        {667, 30, 1, 1, 0, 0},               // too narrow for any margin
        {667, 375, 0, 1, 0, 0},
        {667, 375, 1, -2, 0, 0},
        {0, 375, 1, 1, 0, 0},
        {-667, 375, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        auto port = KavriViewPortHelper::calculateViewPort(c.screenH, c.screenW, c.ratioH, c.ratioW);
        // A tolerance of 0.05 because the table gives sizes to one decimal.
        EXPECT_NEAR(port.height, c.height, 0.05) << c.screenH << "x" << c.screenW << " " << c.ratioH << ":" << c.ratioW;
        EXPECT_NEAR(port.width, c.width, 0.05) << c.screenH << "x" << c.screenW << " " << c.ratioH << ":" << c.ratioW;
    }
    auto port = KavriViewPortHelper::calculateViewPort(667, 375, 297, 210);
    // The side margin is (375 − 325.8) / 2 = 24.6 points, above twenty.
    EXPECT_NEAR((375 - port.width) / 2, 24.6, 0.05);
}

}  // namespace
}  // namespace kavri
