/*
 * Tests mask views that darken the screen everywhere except a hole. It covers the card mask's
 * rectangular hole with its corner marks, tracking band and highlight outline, the face mask's
 * oval, and the base mask, which has no shape. makeMask builds a mask over the main screen's
 * bounds with a clear background, after useProfile has set the screen. render draws at one pixel
 * per point, so the hole's coordinates index pixels directly. Tests compare maskRect with
 * per-profile numbers, sample pixels inside, outside and along the hole's edges, check views
 * pinned to the hole, and check CardDesignInfo's zoom rect.
 */
#include <gtest/gtest.h>

#include "ViewsFixture.hpp"
#include "platform/ui/Renderer.hpp"
#include "screens/ident_view/base_view/KavriTransparentCardView.hpp"
#include "screens/ident_view/base_view/KavriTransparentFaceMaskView.hpp"
#include "screens/ident_view/design_info/CardDesignInfo.hpp"

namespace kavri {
namespace {

using platform::DeviceProfile;
using platform::Rect;

class MasksTest : public test::ViewsTest {
protected:
    template <typename Mask>
    std::shared_ptr<Mask> makeMask() {
        // The mask takes its size from the main screen, so a profile must be chosen before this
        // call.
        auto mask = std::make_shared<Mask>(platform::Screen::main().bounds());
        // A clear background means the pixels show only what the mask draws.
        mask->setBackgroundColor(platform::Color::clear());
        return mask;
    }
    /// Renders at 1 pixel per point so that a point is a pixel.
    static std::shared_ptr<platform::Image> render(platform::View& view) { return platform::Renderer::render(view, 1); }
    static platform::Color at(const platform::Image& image, double x, double y) {
        // Truncating to int picks the pixel that contains the point.
        return image.pixel(static_cast<int>(x), static_cast<int>(y));
    }
};

// The expected numbers are rounded to two decimals, hence a tolerance on each component.
void expectRect(const Rect& actual, const Rect& expected, double tolerance = 0.05) {
    EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
    EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

void expectColor(const platform::Color& actual, const platform::Color& expected) {
    EXPECT_NEAR(actual.red, expected.red, 0.02);
    EXPECT_NEAR(actual.green, expected.green, 0.02);
    EXPECT_NEAR(actual.blue, expected.blue, 0.02);
    EXPECT_NEAR(actual.alpha, expected.alpha, 0.02);
}

TEST_F(MasksTest, HolesFollowTheViewWidthAndTheScreenHeight) {
    struct Case {
        DeviceProfile profile;
        Rect card, face;
    };
    // Each hole is centred horizontally: 17.87 + 284.26 + 17.87 = 320 on the small profile and
    // 20.94 + 333.11 + 20.94 = 375 on the others. The medium and tall holes share their size and
    // differ only in their top: 100.91 against 122.85, and 70 against 90.
    const Case cases[] = {
        {DeviceProfile::small(), {17.87, 85.93, 284.26, 187.46}, {40.68, 60, 238.65, 290.99}},
        {DeviceProfile::medium(), {20.94, 100.91, 333.11, 219.68}, {47.67, 70, 279.67, 340.99}},
        {DeviceProfile::tall(), {20.94, 122.85, 333.11, 219.68}, {47.67, 90, 279.67, 340.99}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile.name);
        useProfile(c.profile);
        expectRect(makeMask<KavriTransparentCardView>()->maskRect(), c.card);
        expectRect(makeMask<KavriTransparentFaceMaskView>()->maskRect(), c.face);
    }
    // The base mask's rect is empty.
    EXPECT_EQ(makeMask<KavriBaseMaskView>()->maskRect(), Rect{});
}

TEST_F(MasksTest, OutsideTheHoleIsBlackAtAlpha07AndTheHoleIsClear) {
    for (const auto& profile : {DeviceProfile::small(), DeviceProfile::medium(), DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        const platform::Color dark{0, 0, 0, 0.7};
        auto card = makeMask<KavriTransparentCardView>();
        auto image = render(*card);
        const auto hole = card->maskRect();
        EXPECT_EQ(at(*image, hole.midX(), hole.midY()).alpha, 0);
        // A point 12 in from the left and 30 down from the top is still inside the hole.
        EXPECT_EQ(at(*image, hole.minX() + 12, hole.minY() + 30).alpha, 0);
        expectColor(at(*image, 5, 5), dark);
        expectColor(at(*image, hole.midX(), hole.maxY() + 6), dark);
        expectColor(at(*image, hole.midX(), hole.minY() - 6), dark);

        auto face = makeMask<KavriTransparentFaceMaskView>();
        image = render(*face);
        const auto oval = face->maskRect();
        EXPECT_EQ(at(*image, oval.midX(), oval.midY()).alpha, 0);
        EXPECT_EQ(at(*image, oval.midX(), oval.minY() + 3).alpha, 0);
        // The point 10 in and 10 down from the corner of the oval's bounding rectangle lies
        // outside the oval's curve, so it is dark.
        expectColor(at(*image, oval.minX() + 10, oval.minY() + 10), dark);  // inside the rectangle, outside the oval
        expectColor(at(*image, oval.midX(), oval.maxY() + 4), dark);
    }
    // A base mask view has no shape and draws nothing.
    auto base = makeMask<KavriBaseMaskView>();
    EXPECT_EQ(render(*base)->pixel(10, 10).alpha, 0);
}

TEST_F(MasksTest, EachCornerFlagLightsOnlyItsOwnCorner) {
    const platform::Color unlit{0xD0 / 255.0, 0xEC / 255.0, 1, 1};
    const platform::Color lit{0x28 / 255.0, 0xEB / 255.0, 0xCA / 255.0, 1};
    struct Corner {
        const char* name;
        // A pointer to a member flag lets one table both set a corner's flag and decide which
        // corner should show the lit colour.
        bool KavriTransparentCardView::*flag;
        bool left, top;
    };
    const Corner corners[] = {
        {"left top", &KavriTransparentCardView::isLeftTopCornerHighlighted, true, true},
        {"right top", &KavriTransparentCardView::isRightTopCornerHighlighted, false, true},
        {"left bottom", &KavriTransparentCardView::isLeftBottomCornerHighlighted, true, false},
        {"right bottom", &KavriTransparentCardView::isRightBottomCornerHighlighted, false, false},
    };
    for (const auto& lighted : corners) {
        SCOPED_TRACE(std::string("lit: ") + lighted.name);
        auto card = makeMask<KavriTransparentCardView>();
        (*card).*lighted.flag = true;
        auto image = render(*card);
        const auto hole = card->maskRect();
        // Each mark's vertical leg runs along the hole's side, its horizontal one along the
        // hole's top or bottom; both legs take the mark's colour.
        for (const auto& corner : corners) {
            SCOPED_TRACE(corner.name);
            const auto expected = corner.flag == lighted.flag ? lit : unlit;
            // maxX - 1 and maxY - 1 are the last pixel column and row inside the hole.
            const double side = corner.left ? hole.minX() : hole.maxX() - 1;
            const double edge = corner.top ? hole.minY() : hole.maxY() - 1;
            // Each leg is sampled 25 points along from its corner.
            expectColor(at(*image, side, corner.top ? hole.minY() + 25 : hole.maxY() - 25), expected);
            expectColor(at(*image, corner.left ? hole.minX() + 25 : hole.maxX() - 25, edge), expected);
        }
        // Between the marks the edge is plain mask.
        EXPECT_EQ(at(*image, hole.midX(), hole.minY() + 1).alpha, 0);
    }
}

TEST_F(MasksTest, TrackingBandMovesTheCornerFrameButNotTheHole) {
    const platform::Color unlit{0xD0 / 255.0, 0xEC / 255.0, 1, 1};
    auto card = makeMask<KavriTransparentCardView>();
    // The corner marks follow a band of this height and top margin instead of the hole's own
    // corners.
    card->highlightedMashHeight = 150;
    card->highlightedTopCornerMargin = 20;
    auto image = render(*card);
    const auto hole = card->maskRect();
    // Frame: top at hole top - 2.5 + 20, 155 high; the bottom legs lie 2.5 inside its bottom.
    const double frameBottom = hole.minY() - 2.5 + 20 + 155;
    expectColor(at(*image, hole.minX() + 25, frameBottom - 2.5), unlit);
    // The frame's top is at hole.minY() + 17.5, and its top legs lie 2.5 inside it, at hole.minY()
    // + 20.
    expectColor(at(*image, hole.minX() + 25, hole.minY() + 20), unlit);
    EXPECT_EQ(at(*image, hole.minX() + 25, hole.maxY() - 2).alpha, 0);  // the hole's own corner is bare
}

TEST_F(MasksTest, EachDrawShowsTheCurrentHoleSizeAndOutline) {
    const platform::Color dark{0, 0, 0, 0.7};
    const platform::Color cyan{0, 1, 1, 1};
    auto card = makeMask<KavriTransparentCardView>();
    const auto before = card->maskRect();
    auto image = render(*card);
    expectColor(at(*image, before.midX(), before.maxY() + 40), dark);
    EXPECT_EQ(at(*image, before.midX(), before.minY() + 1).alpha, 0);

    // Setting the height to the width makes the hole square. setNeedsDisplay makes the next render
    // use it.
    card->customizedMaskHeight = before.width();  // a square hole, after the first draw
    card->setNeedsDisplay();
    image = render(*card);
    // The square hole is taller than the old one, so a point 40 below its old bottom is now inside
    // it.
    EXPECT_EQ(at(*image, before.midX(), before.maxY() + 40).alpha, 0);
    expectColor(at(*image, before.midX(), before.minY() + before.width() + 6), dark);

    // The outline comes and goes with the highlight.
    card->isHighlighted = true;
    card->setNeedsDisplay();
    // The outline appears 1 point inside the hole's top edge.
    expectColor(at(*render(*card), before.midX(), before.minY() + 1), cyan);
    card->isHighlighted = false;
    card->setNeedsDisplay();
    EXPECT_EQ(at(*render(*card), before.midX(), before.minY() + 1).alpha, 0);

    // A taller view: the mask reaches its new bottom, the hole keeps its size.
    const auto size = card->bounds().size;
    // The view grows 100 points taller, and the point at its old height plus 90 lies in the new
    // area.
    card->setFrame({0, 0, size.width, size.height + 100});
    image = render(*card);
    expectColor(at(*image, 5, size.height + 90), dark);
    // Points 4 above and 6 below the square hole's bottom show that the hole kept its size.
    EXPECT_EQ(at(*image, before.midX(), before.minY() + before.width() - 4).alpha, 0);
    expectColor(at(*image, before.midX(), before.minY() + before.width() + 6), dark);
}

TEST_F(MasksTest, HighlightedMaskOutlinesTheHole) {
    auto card = makeMask<KavriTransparentCardView>();
    card->isHighlighted = true;
    auto image = render(*card);
    const auto hole = card->maskRect();
    expectColor(at(*image, hole.midX(), hole.minY() + 1), {0, 1, 1, 1});
    // The outline ends within 4 points of the top edge, and the hole is clear again below it.
    EXPECT_EQ(at(*image, hole.midX(), hole.minY() + 4).alpha, 0);
}

TEST_F(MasksTest, ViewsPlacedOverTheHoleCoverIt) {
    auto card = makeMask<KavriTransparentCardView>();
    auto overHole = std::make_shared<platform::View>();
    card->addViewAtMaskShape(overHole, 0, 0, 0, 0);
    auto inset = std::make_shared<platform::View>();
    // The arguments 0, 10, -20 and -10 give a frame 10 points inside the hole on every side.
    card->addViewAtMaskShape(inset, 0, 10, -20, -10);
    auto placed = std::make_shared<platform::View>();
    // A view added with an explicit frame keeps that frame.
    card->addView(placed, {5, 6, 70, 80});
    card->layoutIfNeeded();
    const auto hole = card->maskRect();
    expectRect(overHole->frame(), hole, 1e-9);
    expectRect(inset->frame(), {hole.minX() + 10, hole.minY() + 10, hole.width() - 20, hole.height() - 20}, 1e-9);
    EXPECT_EQ(placed->frame(), (Rect{5, 6, 70, 80}));

    auto face = makeMask<KavriTransparentFaceMaskView>();
    auto overOval = std::make_shared<platform::View>();
    face->addViewAtMaskOval(overOval, 0, 0, 0, 0);
    expectRect(overOval->frame(), face->maskRect(), 1e-9);  // laid out at once
}

TEST_F(MasksTest, ZoomRectPlacesTheDrawnCardInTheHole) {
    const CardDesignInfo design({446, 332}, {670, 670}, {144, 54});
    // The zoomed rect is square and larger than the hole: it starts 104.3 points left of the
    // hole's left edge and reaches past its right edge.
    expectRect(design.zoomRect({20.9, 122.8, 333.1, 333.1}), {-83.4, 71.8, 470.4, 470.4}, 0.1);
}

}  // namespace
}  // namespace kavri
