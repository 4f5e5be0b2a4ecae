/*
 * Tests the theme helpers. Colours convert to and from 24-bit hex values, and style roles map to
 * colours that can be overridden and reset. The tests also cover tinted template images,
 * first-frame-only GIF decoding under a memory cap, screen-height classes, and replacing a layout
 * constraint to change its multiplier. Tests that change the shared style or the main screen put
 * them back, so test order does not matter.
 */
#include <gtest/gtest.h>

#include "GifTestSupport.hpp"
#include "ManualClockFixture.hpp"
#include "PeakMemory.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Screen.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/extension/UIColorExtension.hpp"
#include "theme/extension/UIImageViewExtension.hpp"
#include "theme/helper/NSLayoutConstraintExtension.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {
namespace {

using Role = KavriStyle::Color;

TEST(UIColorExtension, ConvertsBetweenColoursAndValues) {
    const auto orange = UIColorExtension::fromHex(0xEB5F28);
    // Each byte of the hex value becomes one channel divided by 255, and alpha is always 1.
    EXPECT_EQ(orange, platform::Color::rgba(235 / 255.0, 95 / 255.0, 40 / 255.0, 1));
    // Bits above the low 24 are ignored, so the leading 0x26 byte adds neither alpha nor colour
    // and the result is plain black.
    EXPECT_EQ(UIColorExtension::fromHex(0x26000000), platform::Color::black());
    // The round trip keeps only the low 24 bits, so 0xFF26ABCDEF comes back as 0xABCDEF.
    for (uint64_t value : {0x000000ull, 0xFFFFFFull, 0xEB5F28ull, 0x010203ull, 0x7F8081ull, 0xFF26ABCDEFull}) {
        EXPECT_EQ(UIColorExtension::toHex(UIColorExtension::fromHex(value)), static_cast<int64_t>(value & 0xFFFFFF));
    }
    // Channels are truncated, not rounded: 0.999 × 255 = 254.745 gives 254, not 255.
    EXPECT_EQ(UIColorExtension::toHex({0.999, 0, 0, 1}), 254 << 16);
    // Alpha is dropped by toHex, so an 0.8-alpha orange still gives the opaque hex value.
    EXPECT_EQ(UIColorExtension::toHex(orange.withAlphaComponent(0.8)), 0xEB5F28);
}

TEST(KavriStyleColor, RolesGiveTheirColoursMadeAnew) {
    // The style is shared state, so it is reset before the test and again after setColor so later
    // tests see the default colours.
    KavriStyle::reset();
    EXPECT_EQ(KavriStyle::color(Role::Outerfill_Frames), platform::Color::black());
    EXPECT_EQ(KavriStyle::color(Role::Message), UIColorExtension::fromHex(0xF4F4F4));
    KavriStyle::setColor(Role::Primary, 0x123456);
    EXPECT_EQ(KavriStyle::color(Role::Primary), UIColorExtension::fromHex(0x123456));
    KavriStyle::reset();
}

TEST(UIImageViewExtension, StyledImageIsATemplateInTheRoleColour) {
    KavriStyle::reset();
    platform::ImageView view;
    UIImageViewExtension::loadStyledImage(view, "KAVRI_Cross", Role::Error);
    ASSERT_TRUE(view.image());
    EXPECT_EQ(view.image()->renderingMode(), platform::ImageRenderingMode::alwaysTemplate);
    EXPECT_EQ(view.tintColor(), KavriStyle::color(Role::Error));
    // A name with no image still clears the previous image and still applies the new role's tint.
    UIImageViewExtension::loadStyledImage(view, "KAVRI_no_such_image", Role::Primary);
    EXPECT_FALSE(view.image());
    EXPECT_EQ(view.tintColor(), KavriStyle::color(Role::Primary));
}

TEST(UIImageViewExtension, AServerGifShowsItsFirstFrameWithoutDecodingTheOthers) {
    // 16 frames of 2048 x 2048 pixels, a few kilobytes: 256 MB decoded in all, 16 MB the first.
    const auto gif = test::makeLargeCanvasGif(2048, 16);
    // The GIF must pass the byte limit; otherwise a null image would fail for the wrong reason.
    ASSERT_LT(gif.size(), UIImageViewExtension::maxImageBytes);
    std::shared_ptr<platform::Image> image;
    const double megabytes = test::peakMegabytesDuring([&] { image = UIImageViewExtension::decodedImage(gif); });
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 2048);
    EXPECT_EQ(image->pixel(0, 0), platform::Color::redColor());  // the later frames turn it green
    // One decoded 2048 × 2048 frame at four bytes per pixel is 16 MB, and all sixteen are 256 MB.
    // A peak under 64 MB shows that only the first frame was decoded.
    EXPECT_LT(megabytes, 64);
}

class ScreenTest : public ::testing::Test {
protected:
    // Every test restores the tall profile so that the main screen, which is shared, does not
    // carry a test height into other tests.
    void TearDown() override { platform::Screen::main().setProfile(platform::DeviceProfile::tall()); }
    static void setHeight(double height) {
        // Only the height is changed on a medium profile, so the classification depends on height
        // alone.
        auto profile = platform::DeviceProfile::medium();
        profile.size.height = height;
        platform::Screen::main().setProfile(profile);
    }
};

TEST_F(ScreenTest, SmallAndMediumPhoneScreens) {
    struct Case {
        double height;
        bool small, medium;
    };
    // The cases pin the boundaries. Heights below 569 are small, heights from 569 to below 668 are
    // medium, and 668 is neither, so fractions just under each limit stay in the lower class.
    const Case cases[] = {{568, true, false}, {568.9, true, false}, {569, false, true},
                          {667, false, true}, {667.9, false, true}, {668, false, false}};
    for (const auto& c : cases) {
        setHeight(c.height);
        EXPECT_EQ(UIScreenExtension::isSmallPhoneScreen(), c.small) << c.height;
        EXPECT_EQ(UIScreenExtension::isMediumPhoneScreen(), c.medium) << c.height;
    }
}

TEST(NSLayoutConstraintExtension, SetMultiplierReplacesTheConstraint) {
    auto parent = std::make_shared<platform::View>(platform::Rect{0, 0, 200, 100});
    auto child = std::make_shared<platform::View>();
    parent->addSubview(child);
    child->translatesAutoresizingMaskIntoConstraints = false;
    auto width = child->widthAnchor().constraint(parent->widthAnchor(), 0.5, 10);
    width->identifier = "childWidth";
    width->setPriority(750);
    width->shouldBeArchived = true;
    // Both constraints are activated together; the fixed height of 20 keeps the child's layout
    // complete.
    platform::LayoutConstraint::activate({width, child->heightAnchor().constraint(20.0)});
    auto old = width;
    // The width argument is passed by reference and reassigned to a new constraint. The old one is
    // deactivated, and identifier, priority, archiving flag and constant all carry over.
    NSLayoutConstraintExtension::setMultiplier(0.25, width);
    EXPECT_NE(width, old);
    EXPECT_FALSE(old->isActive());
    EXPECT_TRUE(width->isActive());
    EXPECT_EQ(width->identifier, "childWidth");
    EXPECT_EQ(width->priority(), 750);
    EXPECT_TRUE(width->shouldBeArchived);
    EXPECT_EQ(width->multiplier(), 0.25);
    EXPECT_EQ(width->constant(), 10);
    parent->layoutIfNeeded();
    // With the new multiplier the width is 0.25 × 200 + 10 = 60, where it was 0.5 × 200 + 10 =
    // 110.
    EXPECT_DOUBLE_EQ(child->frame().width(), 60);
}

}  // namespace
}  // namespace kavri
