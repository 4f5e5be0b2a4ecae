/*
 * Tests the library's buttons and check box against the global KavriStyle: height and corner
 * radius, background, border and title colours for each enabled and highlighted combination, title
 * fonts that depend on the screen profile, how the check box handles touches, and how toggle
 * buttons tint their icon layers into state images. Each test runs on a manual clock. KavriStyle
 * and the main screen's device profile are process-wide, so the fixture resets them around every
 * test; otherwise a colour, radius or small profile set in one test would carry into the buttons
 * built in the next.
 */
#include <gtest/gtest.h>

#include "ManualClockFixture.hpp"
#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/components/KavriCheckBox.hpp"
#include "screens/components/KavriGhostButton.hpp"
#include "screens/components/KavriIconToggleButton.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/components/KavriSecondButton.hpp"
#include "screens/components/ToggleButton.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {
namespace {

using Role = KavriStyle::Color;

// Fixture shared by every test below; it adds only the style and screen-profile resets to the
// manual clock.
class ButtonsTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // Clears any corner radius or colour a previous test pushed into KavriStyle, because
        // buttons read the style when they are built.
        KavriStyle::reset();
    }
    void TearDown() override {
        KavriStyle::reset();
        // Puts back the tall profile, which the font test replaces with the small one.
        platform::Screen::main().setProfile(platform::DeviceProfile::tall());
        ManualClockTest::TearDown();
    }
};

// The radius is half the height: 50 gives 25 and 40 gives 20. A zero height from code becomes 50,
// but fromLayout keeps 0.
TEST_F(ButtonsTest, PrimaryButtonHeightAndCornerRadius) {
    KavriPrimaryButton fromCode(platform::Rect{10, 20, 200, 0});
    EXPECT_EQ(fromCode.frame(), (platform::Rect{10, 20, 200, 50}));
    EXPECT_EQ(fromCode.layer()->cornerRadius, 25);
    EXPECT_EQ(KavriPrimaryButton(platform::Rect{0, 0, 200, 40}).layer()->cornerRadius, 20);
    EXPECT_EQ(KavriPrimaryButton::fromLayout({0, 0, 200, 0})->frame().height(), 0);

    struct Case {
        std::optional<double> serverRadius;
        double expected;
    };
    // A server radius is capped at half the height and floored at 0. With height 50, a radius of
    // 40 becomes 25, -5 becomes 0 and 10 stays 10. No value falls back to half the height, 25, and
    // the ghost button follows the same rule.
    for (const Case& c : {Case{40, 25}, Case{-5, 0}, Case{10, 10}, Case{std::nullopt, 25}}) {
        KavriStyle::setCornerRadiusOfButton(c.serverRadius);
        KavriPrimaryButton button(platform::Rect{0, 0, 100, 50});
        EXPECT_EQ(button.layer()->cornerRadius, c.expected);
        KavriGhostButton ghost(platform::Rect{0, 0, 100, 50});
        EXPECT_EQ(ghost.layer()->cornerRadius, c.expected);
    }
    // Clears the server radius set by the last case so the resized button below uses the
    // half-height rule: 30 gives 15.
    KavriStyle::reset();
    KavriPrimaryButton button(platform::Rect{0, 0, 100, 50});
    button.setButtonHeight(30);
    EXPECT_EQ(button.frame(), (platform::Rect{0, 0, 100, 30}));
    EXPECT_EQ(button.layer()->cornerRadius, 15);
}

// Background comes from the highlighted and enabled flags, and the title colour is the same in
// every state.
TEST_F(ButtonsTest, PrimaryAndSecondBackgroundsFollowTheFlags) {
    KavriPrimaryButton primary(platform::Rect{0, 0, 200, 50});
    EXPECT_EQ(primary.backgroundColor(), KavriStyle::color(Role::Primary_Button));
    primary.setEnabled(false);
    EXPECT_EQ(primary.backgroundColor(), KavriStyle::color(Role::Button_Disabled));
    primary.setHighlighted(true);  // highlighted wins over disabled
    EXPECT_EQ(primary.backgroundColor(), KavriStyle::color(Role::Primary_Button_Pressed).withAlphaComponent(0.8));
    primary.setHighlighted(false);
    primary.setEnabled(true);
    EXPECT_EQ(primary.backgroundColor(), primary.normalColor);
    for (auto state : {platform::stateNormal, platform::stateHighlighted, platform::stateDisabled}) {
        EXPECT_EQ(primary.titleColor(state), KavriStyle::color(Role::Primary_Button_Text));
    }

    // Unlike the primary button, a zero height stays 0 here. The highlighted state uses white at
    // alpha 0.8 and dims the title to black at alpha 0.8.
    KavriSecondButton second(platform::Rect{0, 0, 200, 0});
    EXPECT_EQ(second.frame().height(), 0);
    EXPECT_EQ(second.backgroundColor(), platform::Color::whiteColor());
    second.setEnabled(false);
    EXPECT_EQ(second.backgroundColor(), KavriStyle::color(Role::Button_Disabled));
    second.setHighlighted(true);
    EXPECT_EQ(second.backgroundColor(), platform::Color::white(1, 0.8));
    EXPECT_EQ(second.titleColor(platform::stateDisabled), platform::Color::black().withAlphaComponent(0.8));
    EXPECT_EQ(second.titleColor(platform::stateHighlighted), platform::Color::black().withAlphaComponent(0.8));
    EXPECT_EQ(second.titleColor(platform::stateNormal), platform::Color::black());
}

// A colour changed after construction does not reach an existing button: only the one built
// afterwards takes it.
TEST_F(ButtonsTest, ColoursAreTakenWhenTheButtonIsMade) {
    KavriPrimaryButton before(platform::Rect{0, 0, 200, 50});
    KavriStyle::setColor(Role::Primary_Button, 0x102030);
    KavriPrimaryButton after(platform::Rect{0, 0, 200, 50});
    EXPECT_NE(before.backgroundColor(), after.backgroundColor());
    EXPECT_EQ(after.backgroundColor(), KavriStyle::color(Role::Primary_Button));
}

// The ghost button has no background, only a 1-point border. Its border colour tracks the flags,
// and the highlighted state uses Primary at alpha 0.8 for both border and title.
TEST_F(ButtonsTest, GhostButtonBorderFollowsTheFlags) {
    KavriGhostButton ghost(platform::Rect{0, 0, 200, 40});
    EXPECT_EQ(ghost.layer()->borderWidth, 1);
    EXPECT_EQ(ghost.layer()->borderColor, KavriStyle::color(Role::Secondary_Button_Outline));
    EXPECT_EQ(ghost.layer()->cornerRadius, 20);
    EXPECT_FALSE(ghost.backgroundColor());
    ghost.setEnabled(false);
    EXPECT_EQ(ghost.layer()->borderColor, KavriStyle::color(Role::Button_Disabled));
    ghost.setHighlighted(true);
    EXPECT_EQ(ghost.layer()->borderColor, KavriStyle::color(Role::Primary).withAlphaComponent(0.8));
    EXPECT_EQ(ghost.titleColor(platform::stateHighlighted), KavriStyle::color(Role::Primary).withAlphaComponent(0.8));
    EXPECT_EQ(ghost.titleColor(platform::stateNormal), KavriStyle::color(Role::Secondary_Button_Text));
}

TEST_F(ButtonsTest, TitleFontDependsOnTheScreenAndGhostCanKeepItsFont) {
    KavriPrimaryButton large(platform::Rect{0, 0, 200, 50});
    // The tall-profile size is compared as the float 20.01 widened to double, the way the font
    // stores it.
    EXPECT_DOUBLE_EQ(large.titleLabel()->font().pointSize, static_cast<double>(20.01f));
    EXPECT_EQ(large.titleLabel()->font(), FontFaces::toFont(FontFace::Bold, static_cast<double>(20.01f)));
    platform::Screen::main().setProfile(platform::DeviceProfile::small());
    KavriPrimaryButton small(platform::Rect{0, 0, 200, 50});
    EXPECT_EQ(small.titleLabel()->font().pointSize, 18);

    // Built under the small profile set above, so it starts at 18.
    KavriGhostButton ghost(platform::Rect{0, 0, 200, 50});
    EXPECT_EQ(ghost.titleLabel()->font().pointSize, 18);
    ghost.titleLabel()->setFont(platform::Font::systemFont(11));
    // With the second argument true, the custom 11-point font survives a height change while the
    // radius still follows: 30 gives 15. With false, the font goes back to the profile's 18.
    ghost.setButtonHeight(30, true);
    EXPECT_EQ(ghost.titleLabel()->font().pointSize, 11);
    EXPECT_EQ(ghost.layer()->cornerRadius, 15);
    ghost.setButtonHeight(30, false);
    EXPECT_EQ(ghost.titleLabel()->font().pointSize, 18);
}

// A check box starts unselected, with no image, a Primary border and radius 4.
TEST_F(ButtonsTest, CheckBoxFlipsOnTouchUnlessDisabled) {
    auto box = std::make_shared<KavriCheckBox>(platform::Rect{0, 0, 24, 24});
    EXPECT_EQ(box->state(), KavriCheckBox::State::unselected);
    EXPECT_FALSE(box->image());
    EXPECT_EQ(box->layer()->borderColor, KavriStyle::color(Role::Primary));
    EXPECT_EQ(box->layer()->cornerRadius, 4);

    // Touches reach it only once its owner enables interaction.
    EXPECT_FALSE(platform::UiTestDriver::tap(box));
    // Until this flag is set the driver's tap is refused, as the first tap above shows.
    box->isUserInteractionEnabled = true;
    EXPECT_TRUE(platform::UiTestDriver::tap(box));
    EXPECT_EQ(box->state(), KavriCheckBox::State::selected);
    EXPECT_EQ(box->backgroundColor(), KavriStyle::color(Role::CheckboxSelected));
    EXPECT_EQ(box->layer()->borderColor, platform::Color::clear());
    // When selected, the image is the confirmation icon enlarged by 8 points in both width and
    // height, with a transparent margin, and the border becomes clear.
    ASSERT_TRUE(box->image());
    const auto icon = KavriBundleHelper::shared().image("KAVRI_Confirmation3");
    EXPECT_EQ(box->image()->size(), (platform::Size{icon->size().width + 8, icon->size().height + 8}));
    EXPECT_EQ(box->image()->pixel(1, 1).alpha, 0);  // the clear margin

    EXPECT_TRUE(platform::UiTestDriver::tap(box));
    EXPECT_EQ(box->state(), KavriCheckBox::State::unselected);
    EXPECT_FALSE(box->image());

    // A disabled box keeps the touch and ignores it.
    box->setState(KavriCheckBox::State::disabled);
    // The tap is still accepted, but the disabled state stays and the border shows Gray2.
    EXPECT_TRUE(platform::UiTestDriver::tap(box));
    EXPECT_EQ(box->state(), KavriCheckBox::State::disabled);
    EXPECT_EQ(box->layer()->borderColor, KavriStyle::color(Role::Gray2));
}

TEST_F(ButtonsTest, CheckBoxInAViewTreeFlipsAlongsideItsOwnersTapHandling) {
    // Built as a subview by its owner, which listens for taps with a recogniser of its own.
    auto screen = std::make_shared<platform::View>(platform::Rect{0, 0, 100, 100});
    auto box = std::make_shared<KavriCheckBox>(platform::Rect{10, 10, 24, 24});
    box->isUserInteractionEnabled = true;
    screen->addSubview(box);
    int ownerTaps = 0;
    auto recognizer =
        std::make_shared<platform::TapGestureRecognizer>([&](platform::GestureRecognizer&) { ++ownerTaps; });
    // Without this the recogniser would cancel the box's own touch handling, and the box would not
    // flip alongside the owner's count.
    recognizer->cancelsTouchesInView = false;
    box->addGestureRecognizer(recognizer);

    EXPECT_TRUE(platform::UiTestDriver::tap(box));
    EXPECT_EQ(box->state(), KavriCheckBox::State::selected);
    EXPECT_EQ(ownerTaps, 1);
    // Point (22, 22) on the parent lies inside the box's frame (10 to 34 on each axis), so
    // hit-testing delivers the tap to the box.
    EXPECT_TRUE(platform::UiTestDriver::tapAt(*screen, {22, 22}));
    EXPECT_EQ(box->state(), KavriCheckBox::State::unselected);
    EXPECT_EQ(ownerTaps, 2);
}

TEST_F(ButtonsTest, ToggleButtonComposesTintedLayers) {
    // With no icons added, the 30×20 image is fully transparent, sampled every 5 pixels.
    ToggleButton empty(platform::Rect{0, 0, 30, 20});
    empty.setToggleState(false);
    auto image = empty.image(platform::stateNormal);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (platform::Size{30, 20}));
    for (int y = 0; y < image->pixelHeight(); y += 5) {
        for (int x = 0; x < image->pixelWidth(); x += 5) EXPECT_EQ(image->pixel(x, y).alpha, 0);
    }

    const auto on = platform::Color::rgba(1, 0.5, 0);
    const auto off = platform::Color::rgba(0, 0, 1);
    const auto disabled = platform::Color::rgba(0.5, 0.5, 0.5);
    ToggleButton toggle(platform::Rect{0, 0, 20, 20});
    toggle.addIcon("KAVRI_Confirmation", on, off, disabled);
    toggle.setToggleState(false);
    // The icon is a filled disc: its upper half, clear of the tick, shows the tint.
    auto centre = [](const std::shared_ptr<platform::Image>& img) {
        // Samples the middle column a quarter of the way down, which is inside the disc and above
        // the tick.
        return img->pixel(img->pixelWidth() / 2, img->pixelHeight() / 4);
    };
    // Compares only RGB, within 0.02 per channel, and ignores alpha.
    auto near = [](const platform::Color& a, const platform::Color& b) {
        return std::abs(a.red - b.red) < 0.02 && std::abs(a.green - b.green) < 0.02 && std::abs(a.blue - b.blue) < 0.02;
    };
    EXPECT_TRUE(near(centre(toggle.image(platform::stateNormal)), off));
    // While off, the highlighted image shows the on colour scaled by 0.8: (1, 0.5, 0) becomes
    // (0.8, 0.4, 0).
    EXPECT_TRUE(near(centre(toggle.image(platform::stateHighlighted)), platform::Color::rgba(0.8, 0.4, 0)));
    EXPECT_TRUE(near(centre(toggle.image(platform::stateDisabled)), disabled));
    toggle.setToggleState(true);
    EXPECT_TRUE(near(centre(toggle.image(platform::stateNormal)), on));
    // setEnabledState only changes the tint state. The normal image keeps the on colour and the
    // control itself stays enabled.
    toggle.setEnabledState(false);
    EXPECT_TRUE(near(centre(toggle.image(platform::stateNormal)), on));
    EXPECT_TRUE(toggle.isEnabled());

    // One addIcon gives exactly one icon layer, and setToggle(false) leaves isToggle false.
    KavriIconToggleButton iconToggle;
    iconToggle.addIcon("KAVRI_Cross", on, off, disabled);
    iconToggle.setToggle(false);
    EXPECT_EQ(iconToggle.iconLayers.size(), 1u);
    EXPECT_FALSE(iconToggle.isToggle);
}

}  // namespace
}  // namespace kavri
