/*
 * Checks the flashlight overlay, which shows either a plain toggle button or an animated switch in
 * the same place, and keeps either in step with the camera's torch. The animated switch is used
 * when the theme supplies a torch animation. The overlay reads the camera and the animation
 * through two providers when it is shown. A test therefore changes `animation` and shows again to
 * switch modes, calling cleanup and removing the view between showings.
 */
#include "screens/ident_view/KavriFlashlightOverlay.hpp"

#include <gtest/gtest.h>

#include "FakeCaptureService.hpp"
#include "ManualClockFixture.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "platform/ui/Window.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {
namespace {

class FlashlightOverlayTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        KavriAnimationAssets::reset();
        KavriTextService::shared().reset();
        window = platform::Window::make();
        // The animation provider captures `this` and reads the member when called, so a change to
        // `animation` applies to the next show(). The camera provider holds its own copy of the
        // fake.
        overlay = std::make_shared<KavriFlashlightOverlay>([camera = camera] { return camera; },
                                                           [this] { return animation; });
    }
    void TearDown() override {
        KavriAnimationAssets::reset();
        ManualClockTest::TearDown();
    }
    /// Builds and shows the overlay as the presenter does.
    void show() {
        auto root = overlay->createView(window->bounds());
        window->addSubview(root);
        root->layoutIfNeeded();
        overlay->onShow(nullptr);
    }
    static std::vector<uint8_t> bundleImage(const std::string& name) {
        auto image = KavriBundleHelper::shared().image(name);
        // An image missing from the bundle gives an empty byte vector rather than failing.
        return image ? image->pngData() : std::vector<uint8_t>{};
    }

    /// The theme's torch animation as the overlay reads it: the built-in one unless a test
    /// changes it.
    std::optional<std::string> animation =
        KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_global_animationUrl_flash);
    std::shared_ptr<test::FakeCaptureService> camera = std::make_shared<test::FakeCaptureService>();
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<KavriFlashlightOverlay> overlay;
};

TEST_F(FlashlightOverlayTest, PlainButtonFollowsTheCameraTorchThroughTwoTaps) {
    // No animation, or an empty text (which counts as none): the plain toggle stands alone.
    for (const auto& [source, initiallyOn] : std::vector<std::pair<std::optional<std::string>, bool>>{
             {std::nullopt, false}, {std::string(), false}, {std::nullopt, true}}) {
        SCOPED_TRACE(std::string(source ? "empty animation text" : "no animation") +
                     (initiallyOn ? ", torch already on" : ", torch off"));
        animation = source;
        camera->torch = initiallyOn;
        camera->torch = initiallyOn;
        show();
        auto button = overlay->flashButton.lock();
        ASSERT_TRUE(button);
        EXPECT_FALSE(overlay->isUsingLottieFlash);
        EXPECT_FALSE(button->isHidden());
        EXPECT_FALSE(overlay->lottieFlashButton);

        // Each pass checks the state, then taps. From the initial state the torch goes to the
        // other state and back, and the third tap leaves it toggled before cleanup.
        for (const bool on : {initiallyOn, !initiallyOn, initiallyOn}) {
            SCOPED_TRACE(on ? "on" : "off");
            EXPECT_EQ(camera->torch, on);
            EXPECT_EQ(button->toogleState(), on);
            EXPECT_TRUE(button->enabledState());
            EXPECT_EQ(button->accessibilityLabel,
                      on ? "kavri_platform_label_flashlight_on" : "kavri_platform_label_flashlight_off");
            ASSERT_TRUE(button->image(platform::stateNormal));
            // The normal image shows the current torch state and the highlighted image the state a
            // tap would give.
            EXPECT_EQ(button->image(platform::stateNormal)->pngData(),
                      bundleImage(on ? "Kavri_flashOn" : "Kavri_flashOff"));
            EXPECT_EQ(button->image(platform::stateHighlighted)->pngData(),
                      bundleImage(on ? "Kavri_flashOff" : "Kavri_flashOn"));
            EXPECT_TRUE(platform::UiTestDriver::tap(button));
        }
        // Cleanup and removal let the next row build a fresh view from its own settings.
        overlay->cleanup();
        overlay->view->removeFromSuperview();
    }
    // Guards the image comparisons above: missing images would give equal empty bytes and match
    // either way.
    EXPECT_NE(bundleImage("Kavri_flashOn"), bundleImage("Kavri_flashOff"));
}

TEST_F(FlashlightOverlayTest, AnimatedSwitchStandsInForThePlainButtonWhenTheThemeHasOne) {
    // The built-in theme carries a torch animation.
    show();
    auto plain = overlay->flashButton.lock();
    ASSERT_TRUE(plain);
    ASSERT_TRUE(overlay->lottieFlashButton);
    auto animated = overlay->lottieFlashButton;
    EXPECT_TRUE(overlay->isUsingLottieFlash);
    EXPECT_TRUE(plain->isHidden());
    EXPECT_FALSE(animated->isHidden());
    // The switch covers the plain button exactly, which is why a tap at the plain button's place
    // reaches it.
    EXPECT_EQ(animated->frame(), plain->frame());
    EXPECT_FALSE(animated->isSelected());
    EXPECT_EQ(animated->accessibilityLabel, "kavri_platform_label_flashlight_off");

    // A tap where the plain button sits lands on the switch.
    EXPECT_TRUE(platform::UiTestDriver::tap(plain));
    EXPECT_TRUE(camera->torch);
    EXPECT_TRUE(animated->isSelected());
    EXPECT_EQ(animated->accessibilityLabel, "kavri_platform_label_flashlight_on");
    EXPECT_TRUE(platform::UiTestDriver::tap(animated));
    EXPECT_FALSE(camera->torch);
    EXPECT_FALSE(animated->isSelected());
    // The fake camera logs one call per tap, in order.
    EXPECT_EQ(camera->calls, (std::vector<std::string>{"torchOn", "torchOff"}));
}

TEST_F(FlashlightOverlayTest, ThemeLosingItsAnimationBringsThePlainButtonBack) {
    show();
    ASSERT_TRUE(overlay->lottieFlashButton);
    overlay->cleanup();
    overlay->view->removeFromSuperview();

    animation = std::string();
    show();
    EXPECT_FALSE(overlay->isUsingLottieFlash);
    // The animated switch from the earlier showing still exists but stays hidden.
    EXPECT_TRUE(overlay->lottieFlashButton->isHidden());
    EXPECT_FALSE(overlay->flashButton.lock()->isHidden());
}

}  // namespace
}  // namespace kavri
