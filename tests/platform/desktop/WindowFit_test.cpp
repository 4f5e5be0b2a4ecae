// Where the desktop window goes: the screen at the profile's scale when the window and the frame a
// window manager puts around it fit the display's usable area, else at the largest quarter step
// that does, centred there with its frame. A table, since the test's X server has no window
// manager to frame a window.

#include <gtest/gtest.h>

#include <ostream>

#include "platform/desktop/DesktopWindow.hpp"

namespace kavri::platform {
namespace {

struct FitCase {
    const char* name;
    Size points;
    double profileScale;
    PixelRect usable;
    WindowFrame frame;
    WindowFit fit;
};

void PrintTo(const FitCase& fitCase, std::ostream* out) {
    *out << fitCase.name;
}

class WindowFitTable : public testing::TestWithParam<FitCase> {};

TEST_P(WindowFitTable, TheWindowAndItsFrameFitTheUsableArea) {
    const FitCase& row = GetParam();
    const WindowFit fit = fitWindow(row.points, row.profileScale, row.usable, row.frame);
    EXPECT_DOUBLE_EQ(fit.scale, row.fit.scale);
    EXPECT_EQ(fit.client, row.fit.client)
        << fit.client.x << "," << fit.client.y << " " << fit.client.width << "x" << fit.client.height;
    // Whenever a quarter step fits, the window with its frame lies inside the usable area.
    if (row.fit.scale > 0.25) {
        EXPECT_GE(fit.client.x - row.frame.left, row.usable.x);
        EXPECT_GE(fit.client.y - row.frame.top, row.usable.y);
        EXPECT_LE(fit.client.x + fit.client.width + row.frame.right, row.usable.x + row.usable.width);
        EXPECT_LE(fit.client.y + fit.client.height + row.frame.bottom, row.usable.y + row.usable.height);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WindowFitTable,
    testing::Values(
        // No window manager: the client area alone fits 1024 rows at 1.25.
        FitCase{"Unframed1280x1024", {375, 812}, 3, {0, 0, 1280, 1024}, {}, {1.25, {406, 4, 468, 1015}}},
        // A title bar of 24 pixels: 1015 rows and the bar are taller than the screen, 812 are not.
        FitCase{"TitleBarOn1280x1024", {375, 812}, 3, {0, 0, 1280, 1024}, {24, 1, 1, 1}, {1, {452, 117, 375, 812}}},
        // A panel of 28 pixels at the top: the usable area starts below it.
        FitCase{"PanelAndTitleBar", {375, 812}, 3, {0, 28, 1280, 996}, {24, 1, 1, 1}, {1, {452, 131, 375, 812}}},
        FitCase{
            "WideDesktopShortOfRows", {375, 812}, 3, {0, 0, 2560, 1400}, {30, 2, 2, 2}, {1.5, {999, 105, 562, 1218}}},
        FitCase{
            "SmallProfileOn1080Rows", {320, 568}, 2, {0, 0, 1920, 1050}, {28, 0, 0, 0}, {1.75, {680, 42, 560, 994}}},
        FitCase{
            "RoomForTheProfilesScale", {320, 568}, 2, {0, 0, 2560, 1600}, {28, 0, 0, 0}, {2, {960, 246, 640, 1136}}},
        FitCase{"SecondDisplay", {375, 812}, 3, {1920, 0, 1280, 1024}, {}, {1.25, {2326, 4, 468, 1015}}},
        // Nothing fits: a quarter, the least scale, centred all the same.
        FitCase{"TooSmallForAnyStep", {414, 896}, 3, {0, 0, 300, 200}, {20, 0, 0, 0}, {0.25, {98, -2, 103, 224}}}),
    [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kavri::platform
