#include "screens/ident_view/design_info/HeadDesignInfo.hpp"

#include <gtest/gtest.h>

namespace kavri {
namespace {

using platform::Rect;

// The head is scaled to fit the hole less 3 points left and right and 10 at the top and bottom;
// its frame is centred on the hole, its top 20 points below the scaled top offset above the
// hole's top. The cases are worked out by hand.
TEST(HeadDesignInfoTest, FrameRectScalesTheHeadIntoTheHoleAndPlacesItsFrame) {
    struct Case {
        const char* name;
        HeadDesignInfo design;
        Rect hole;
        Rect frame;
    };
    const HeadDesignInfo small({100, 200}, {150, 300}, {40, 7});
    const Case cases[] = {
        // (206 - 6) / 100 = 2 against (620 - 20) / 200 = 3: scale 2; x = 123 - 150, y = 60 - 80 + 20.
        {"width limits", small, {20, 60, 206, 620}, {-27, 0, 300, 600}},
        // (406 - 6) / 100 = 4 against (120 - 20) / 200 = 0.5: scale 0.5; x = 203 - 37.5, y = 100 - 20 + 20.
        {"height limits", small, {0, 100, 406, 120}, {165.5, 100, 75, 150}},
        // The right offset moves nothing.
        {"right offset unused",
         HeadDesignInfo({100, 200}, {150, 300}, {40, 500}),
         {20, 60, 206, 620},
         {-27, 0, 300, 600}},
        // The liveness instruction's head: 280 / 420 = 2/3 against 330 / 485; x = 183 - 560/3,
        // y = 90 - 68 * 2/3 + 20.
        {"liveness instruction",
         HeadDesignInfo({420, 485}, {560, 680}, {68, 55}),
         {40, 90, 286, 350},
         {183 - 560.0 / 3, 110 - 136.0 / 3, 1120.0 / 3, 1360.0 / 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect frame = c.design.frameRect(c.hole);
        EXPECT_NEAR(frame.minX(), c.frame.minX(), 1e-9);
        EXPECT_NEAR(frame.minY(), c.frame.minY(), 1e-9);
        EXPECT_NEAR(frame.width(), c.frame.width(), 1e-9);
        EXPECT_NEAR(frame.height(), c.frame.height(), 1e-9);
    }
}

}  // namespace
}  // namespace kavri
