/*
 * Tests the abort, progress and confirmation overlays, each built into a fresh window. SetUp
 * resets the animation assets and text service, installs a router double as the shared router and
 * creates the window. TearDown uninstalls the router and resets the assets again so no
 * configuration leaks into later tests. `show` builds the overlay's root view at the window
 * bounds, adds it to the window and lays it out so frames are final before any check.
 */
#include <gtest/gtest.h>

#include "ManualClockFixture.hpp"
#include "RouterDouble.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriConfirmationOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriProgressOverlay.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {
namespace {

// Records the `enableSendAPICancel` flag of each abort popup request, so tests can see how often
// it was asked and with which flag.
class AbortPopupRouter : public test::RouterDouble {
public:
    void showAbortPopup(bool enableSendAPICancel) override { abortPopups.push_back(enableSendAPICancel); }
    std::vector<bool> abortPopups;
};

class SmallOverlaysTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        KavriAnimationAssets::reset();
        KavriTextService::shared().reset();
        router = std::make_shared<AbortPopupRouter>();
        // Overlays reach the router through this shared instance, so it must be set before any
        // overlay is shown.
        KavriUIRouterProtocol::sharedInstance() = router;
        window = platform::Window::make();
    }
    void TearDown() override {
        test::RouterDouble::uninstall();
        KavriAnimationAssets::reset();
        ManualClockTest::TearDown();
    }
    std::shared_ptr<platform::View> show(KavriOverlayView& overlay) {
        auto root = overlay.createView(window->bounds());
        window->addSubview(root);
        // Frames are compared right after showing, so layout must run first.
        root->layoutIfNeeded();
        return root;
    }
    std::shared_ptr<AbortPopupRouter> router;
    std::shared_ptr<platform::Window> window;
};

TEST_F(SmallOverlaysTest, TheCloseButtonOpensTheAbortPopupWithoutTheServerCancel) {
    // The built-in close animation is configured: the animated button replaces the cross.
    auto overlay = std::make_shared<KavriAbortOverlay>();
    auto root = show(*overlay);
    auto cross = overlay->iconImage.lock();
    ASSERT_TRUE(cross);
    ASSERT_TRUE(overlay->lottieCloseButton());
    EXPECT_TRUE(cross->isHidden());
    EXPECT_FALSE(cross->isUserInteractionEnabled);
    EXPECT_EQ(overlay->lottieCloseButton()->accessibilityLabel, "kavri_platform_label_close");
    // The animated button takes over the cross's frame, which is why a tap on the hidden cross
    // reaches it.
    EXPECT_EQ(overlay->lottieCloseButton()->frame(), cross->frame());
    // A tap where the cross is lands on the animated button.
    EXPECT_TRUE(platform::UiTestDriver::tap(cross));
    // One popup is requested, with the flag false, so the server cancel is not sent.
    EXPECT_EQ(router->abortPopups, std::vector<bool>{false});
    // Closing asks only for the popup; the overlay's root stays in the window.
    EXPECT_EQ(overlay->view, root);  // the close button itself stays
    EXPECT_TRUE(root->superview());
}

TEST_F(SmallOverlaysTest, ProgressOverlayLaysTheLoadingAnimationOverItsImage) {
    auto overlay = std::make_shared<KavriProgressOverlay>();
    auto root = show(*overlay);
    EXPECT_EQ(root->frame(), window->bounds());
    auto indicator = overlay->imageProgress.lock();
    ASSERT_TRUE(indicator);
    auto animation = overlay->loadingAnimationView();
    ASSERT_TRUE(animation);
    // The animation is a sibling of the indicator image with the same frame, so it covers it
    // exactly.
    EXPECT_EQ(animation->superview(), indicator->superview());
    EXPECT_EQ(animation->frame(), indicator->frame());
    EXPECT_TRUE(animation->isAnimationPlaying());
    // A clean-up stops it.
    overlay->cleanup();
    EXPECT_FALSE(animation->isAnimationPlaying());
}

TEST_F(SmallOverlaysTest, ConfirmationOverlayLaysTheCheckMarkAnimationOverItsImage) {
    auto overlay = std::make_shared<KavriConfirmationOverlay>();
    show(*overlay);
    ASSERT_TRUE(overlay->checkMarkView.lock());
    const auto configured =
        KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_global_animationUrl_checkmark);
    // Whether an animation is used depends on the configured asset. With none, or with an empty
    // value, the static check image stays.
    if (!configured || configured->empty()) {
        EXPECT_TRUE(overlay->checkMarkView.lock()->image());
        return;
    }
    // With an asset, the animation replaces the image, so the image view is left empty.
    ASSERT_TRUE(overlay->checkMarkAnimation());
    EXPECT_FALSE(overlay->checkMarkView.lock()->image());
    EXPECT_EQ(overlay->checkMarkAnimation()->accessibilityLabel, "kavri_platform_tick_success");
}

}  // namespace
}  // namespace kavri
