/*
 * Checks how a Lottie-backed button places itself, shows one state layer at a time, plays between
 * markers while tracking touches, and loads animations from a shared cache. `shownLayers` reads
 * which top-level layers are visible. Timing runs on the manual clock of `ManualClockTest`:
 * `advanceSeconds` moves playback along, and `runUntilIdle` drains queued work while an
 * asynchronous load finishes.
 */
#include <gtest/gtest.h>

#include "ManualClockFixture.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/components/KavriLottieButton.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/extension/LottieAnimationCache.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"

namespace kavri {
namespace {

class LottieButtonTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        KavriStyle::reset();
        root = std::make_shared<platform::View>(platform::Rect{0, 0, 300, 300});
        // A 100-point square inside a 300-point root. Buttons are created over it and take its
        // frame.
        placeholder = std::make_shared<platform::View>(platform::Rect{100, 100, 100, 100});
        root->addSubview(placeholder);
    }

    /// The top-level layers the button shows now.
    static std::vector<std::string> shownLayers(const KavriLottieButton& button) {
        // Collects the visible layers in `layerNames` order, so the expectations list them in that
        // order.
        std::vector<std::string> shown;
        for (const auto& name : button.animation()->layerNames()) {
            if (!button.animation()->isLayerHidden(name)) shown.push_back(name);
        }
        return shown;
    }

    std::shared_ptr<platform::View> root;
    std::shared_ptr<platform::View> placeholder;
};

using Layers = std::vector<std::string>;

TEST_F(LottieButtonTest, PlacedOverThePlaceholderWithTheLookOfItsState) {
    auto button =
        KavriLottieButton::createAtView(placeholder, "close_X_btn", nullptr, "highlightedState.**.Stroke 1.Color");
    // The button is added to the placeholder's superview as its last subview, so it lies above the
    // placeholder.
    EXPECT_EQ(button->superview(), root);
    EXPECT_EQ(root->subviews().back(), button);
    EXPECT_TRUE(button->isAccessibilityElement);
    root->layoutIfNeeded();
    // The frame matches only after layout, so layout must run before this check.
    EXPECT_EQ(button->frame(), placeholder->frame());
    ASSERT_TRUE(button->animation());
    EXPECT_EQ(shownLayers(*button), Layers{"normalState"});

    button->setEnabled(false);
    EXPECT_EQ(shownLayers(*button), Layers{"disabledState"});
    button->setEnabled(true);

    // Counted through lambdas that capture by reference, which lets each check see how often its
    // event fired.
    int upInside = 0, upOutside = 0;
    button->addTarget(
        this, [&](platform::Control&) { ++upInside; }, platform::touchUpInside);
    button->addTarget(
        this, [&](platform::Control&) { ++upOutside; }, platform::touchUpOutside);
    // Touch down shows the highlighted layer and starts playing. One second on the manual clock
    // brings playback to the `touchDownEnd` marker.
    button->beginTracking();
    EXPECT_EQ(shownLayers(*button), Layers{"highlightedState"});
    EXPECT_TRUE(button->animationView()->isAnimationPlaying());
    advanceSeconds(1);
    EXPECT_EQ(button->animationView()->currentFrame(), *button->animation()->markerFrame("touchDownEnd"));
    // Ending inside fires `touchUpInside` once, plays on to `touchUpEnd` and returns to the normal
    // layer.
    button->endTracking(true);
    advanceSeconds(1);
    EXPECT_EQ(button->animationView()->currentFrame(), *button->animation()->markerFrame("touchUpEnd"));
    EXPECT_EQ(upInside, 1);
    EXPECT_EQ(shownLayers(*button), Layers{"normalState"});

    button->beginTracking();
    // Ending outside plays to `touchUpCancel` instead and fires `touchUpOutside`.
    button->endTracking(false);
    advanceSeconds(1);
    EXPECT_EQ(button->animationView()->currentFrame(), *button->animation()->markerFrame("touchUpCancel"));
    EXPECT_EQ(upOutside, 1);

    // A tap through the driver fires the actions too.
    EXPECT_TRUE(platform::UiTestDriver::tap(button));
    // The count reaches two: one from `endTracking(true)` and one from the tap.
    EXPECT_EQ(upInside, 2);

    // Reuse keeps the button where it stands and adds nothing.
    const auto subviews = root->subviews().size();
    // Passing the existing button as the third argument returns that same button, even under
    // another animation name, and adds no subview.
    auto reused = KavriLottieButton::createAtView(placeholder, "take_selfie_btn", button, std::nullopt);
    EXPECT_EQ(reused, button);
    EXPECT_EQ(root->subviews().size(), subviews);
}

// Both buttons come from one cached animation, yet each hides its own layers.
TEST_F(LottieButtonTest, ButtonsOfOneCachedAnimationKeepTheirLooksApart) {
    auto enabled = KavriLottieButton::createAtView(placeholder, "close_X_btn", nullptr, std::nullopt);
    auto disabled = KavriLottieButton::createAtView(placeholder, "close_X_btn", nullptr, std::nullopt);
    disabled->setEnabled(false);
    EXPECT_EQ(shownLayers(*enabled), Layers{"normalState"});
    EXPECT_EQ(shownLayers(*disabled), Layers{"disabledState"});
    // The shared animation that both were loaded from hides nothing.
    const auto shared = LottieAnimationExtension::bundleAnimation("close_X_btn");
    // Both the returned wrapper and what it holds must be set before the layers are read.
    ASSERT_TRUE(shared && *shared);
    for (const auto& name : (*shared)->layerNames()) EXPECT_FALSE((*shared)->isLayerHidden(name)) << name;
}

TEST_F(LottieButtonTest, HighlightedLayerIsTintedWithThePressedColour) {
    // Pure blue, so the centre pixel can be checked channel by channel.
    KavriStyle::setColor(KavriStyle::Color::Primary_Button_Pressed, 0x0000FF);
    auto button = KavriLottieButton::createAtView(placeholder, "take_selfie_btn", nullptr, std::nullopt);
    // Gives the button the placeholder's 100-point frame, so at scale 1 the pixel (50, 50) is its
    // centre.
    root->layoutIfNeeded();
    button->setHighlighted(true);
    // The inner disc of the capture button is a fill in the middle of the control.
    auto image = platform::Renderer::render(*button, 1);
    auto centre = image->pixel(50, 50);
    EXPECT_NEAR(centre.blue, 1, 0.03);
    EXPECT_NEAR(centre.red, 0, 0.03);
    button->setHighlighted(false);
    auto normal = platform::Renderer::render(*button, 1)->pixel(50, 50);
    // Once no longer highlighted, the tint no longer shows in the centre pixel.
    EXPECT_GT(normal.red, 0.8);  // the normal layer keeps its own colours
}

TEST_F(LottieButtonTest, SwitchShowsTheNormalLookWhenSelected) {
    auto button = KavriLottieButton::createSwitchButtonAtView(placeholder, "flashlight_icon");
    // The switch shows the disabled layer while unselected and the normal layer once selected.
    EXPECT_EQ(shownLayers(*button), Layers{"disabledState"});
    button->setSelected(true);
    EXPECT_EQ(shownLayers(*button), Layers{"normalState"});
    button->setHighlighted(true);  // selected and highlighted (5): no entry, every layer shows
    EXPECT_EQ(shownLayers(*button).size(), 3u);
    // Without a placeholder the button is created but added to no view.
    auto free = KavriLottieButton::createSwitchButtonAtView(nullptr, "flashlight_icon");
    EXPECT_FALSE(free->superview());
}

TEST_F(LottieButtonTest, ALateAnimationForAClosedScreenDoesNothing) {
    const auto fileUrl =
        platform::URL::fileURL(*LottieAnimationExtension::bundleAnimationPath("retake_photo_btn")).absoluteString();
    // From a file URL the animation loads asynchronously, so the new button starts with none.
    auto button = KavriLottieButton::createNewButton(fileUrl);
    EXPECT_FALSE(button->superview());
    EXPECT_FALSE(button->animation());  // not loaded yet: an invisible control
    std::weak_ptr<KavriLottieButton> weak = button;
    button.reset();
    // A wall-clock bound, so the test fails rather than hangs if the load never completes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!LottieAnimationCache::shared().contains(fileUrl) && std::chrono::steady_clock::now() < deadline) {
        runUntilIdle();
    }
    EXPECT_TRUE(LottieAnimationCache::shared().contains(fileUrl));
    // The pending load did not keep the released button alive.
    EXPECT_TRUE(weak.expired());

    // An unknown name yields a button with no animation. Setting a bundle name afterwards gives it
    // an animation at once, as the assert right after checks.
    auto kept = KavriLottieButton::createNewButton("no such animation");
    kept->setFileUrl("retake_photo_btn");
    ASSERT_TRUE(kept->animation());
    EXPECT_EQ(kept->playRange(platform::touchDown), (std::pair<double, double>{0, 10}));
}

}  // namespace
}  // namespace kavri
