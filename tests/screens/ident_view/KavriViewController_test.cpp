/*
 * Tests the identification screen and how the SDK's start installs a UI router. The screen fixture
 * wraps a KavriViewController around a multi-presenter whose camera-start hook captures the
 * screen's view at that moment: its background, its subview count and the preview surface it was
 * given. Tests can then compare the screen before and after the progress overlay is added. Each
 * test drives the main queue with runUntilIdle, and the later checks depend on what it ran.
 * LibraryRouterTest clears the router singleton and factory and makes the network unreachable, so
 * a start does little beyond installing a router.
 */
#include "screens/ident_view/KavriViewController.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "ManualClockFixture.hpp"
#include "PictureProbes.hpp"
#include "ProfilePicture.hpp"
#include "ViewsFixture.hpp"
#include "basics/KavriNetwork.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "kavri/KavriSDK.hpp"
#include "platform/network/ReachabilityFlagsProvider.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/Window.hpp"
#include "screens/KavriUIRouter.hpp"
#include "screens/ident_view/KavriOverlayMultiPresenter.hpp"
#include "screens/ident_view/base_overlay/KavriProgressOverlay.hpp"
#include "services/KavriServiceBroker.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri::test {
namespace {

/// The identification screen with a presenter on a broker of the test's own.
class IdentificationScreenTest : public ViewsTest {
protected:
    // Builds a screen whose presenter reports to the fixture's broker through a raw pointer; the
    // fixture keeps owning that broker.
    std::shared_ptr<KavriViewController> makeScreen() {
        KavriOverlayMultiPresenter::Environment environment;
        environment.broker = broker.get();
        // The hook reaches the screen only through the weak `loading`, so the presenter's
        // environment holds no strong reference back to the screen it belongs to.
        environment.startCamera = [this](const std::shared_ptr<platform::PreviewSurface>& surface) {
            ++cameraStarts;
            surfaceAtCameraStart = surface;
            const auto& container = loading.lock()->view();
            backgroundAtCameraStart = container->backgroundColor();
            subviewsAtCameraStart = container->subviews().size();
        };
        // The message overlay always reads the session as NONE, and the confirmation overlay does
        // nothing on a rejection; these tests need neither.
        environment.messageOverlay = std::make_shared<KavriMessageOverlay>([] { return SessionState::NONE; });
        environment.confirmationMessageOverlay = std::make_shared<KavriConfirmationMessageOverlay>([] {});
        auto screen = std::make_shared<KavriViewController>(KavriOverlayMultiPresenter::make(std::move(environment)));
        // `loading` is set before anything can load the view, and the camera starts only on load,
        // so the hook always finds the screen set.
        loading = screen;
        return screen;
    }
    // Compares each broker observer with the presenter by pointer identity.
    bool brokerFollowedBy(const std::shared_ptr<KavriOverlayMultiPresenter>& presenter) const {
        for (const auto& observer : broker->observers()) {
            if (observer == presenter) return true;
        }
        return false;
    }

    // Each test gets a fresh broker, but it sits on the process-wide shared notification center.
    std::shared_ptr<KavriServiceBroker> broker = KavriServiceBroker::make(KavriNotificationCenter::shared());
    std::weak_ptr<KavriViewController> loading;  // the screen last made
    int cameraStarts = 0;
    std::shared_ptr<platform::PreviewSurface> surfaceAtCameraStart;
    std::optional<platform::Color> backgroundAtCameraStart;
    size_t subviewsAtCameraStart = 0;
};

// The camera starts during loadViewIfNeeded itself, while the progress overlay arrives only
// through queued work, so the hook sees a white view holding the preview alone.
TEST_F(IdentificationScreenTest, LoadedViewIsWhiteBeforeTheCameraAndTheProgressOverlayArrive) {
    auto screen = makeScreen();
    EXPECT_EQ(cameraStarts, 0) << "nothing before the view loads";
    screen->loadViewIfNeeded();
    const auto& view = screen->view();
    EXPECT_EQ(backgroundAtCameraStart, platform::Color::whiteColor());
    EXPECT_EQ(subviewsAtCameraStart, 1u) << "only the camera preview";
    ASSERT_TRUE(screen->cameraPreview());
    EXPECT_EQ(surfaceAtCameraStart, screen->cameraPreview()->previewSurface());
    EXPECT_EQ(cameraStarts, 1);

    // Draining the queue delivers the presenter's first overlay, which must be the progress
    // overlay.
    runUntilIdle();
    const auto& active = screen->overlayPresenter()->activeEntry();
    ASSERT_TRUE(active);
    EXPECT_TRUE(std::dynamic_pointer_cast<KavriProgressOverlay>(active->overlay));
    ASSERT_EQ(view->subviews().size(), 2u);
    EXPECT_EQ(view->subviews().front(), screen->cameraPreview()) << "the camera stays beneath the overlays";
    EXPECT_EQ(view->subviews().back(), active->overlay->view);
    EXPECT_TRUE(screen->prefersStatusBarHidden());
}

// Runs the same release check on a screen that was never loaded and on one that was shown, in one
// test body.
TEST_F(IdentificationScreenTest, ReleasedScreenShutsItsPresenterDownWhetherShownOrNot) {
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "never shown");
        auto screen = makeScreen();
        std::weak_ptr<KavriOverlayMultiPresenter> presenter = screen->overlayPresenter();
        EXPECT_TRUE(brokerFollowedBy(presenter.lock()));
        if (shown) {
            screen->loadViewIfNeeded();
            runUntilIdle();
        }
        // Only the weak `presenter` is left in the test. Releasing the screen must take the
        // presenter off the broker at once, but freeing it waits until queued work has run.
        screen.reset();
        EXPECT_TRUE(broker->observers().empty()) << "the broker no longer tells the presenter";
        runUntilIdle();
        EXPECT_TRUE(presenter.expired());
    }
    // The counter lives in the fixture and so adds up over both passes; only the loaded pass may
    // have started the camera.
    EXPECT_EQ(cameraStarts, 1) << "only the shown screen started the camera";
}

/// Writes screen-renders/<profile>/identification.png below the working folder (the build
/// folder) for a person to look at: the screen as the session starts, with its progress overlay,
/// which a person sees as the page of the theme's background colour with the loading animation
/// turning in the middle.
TEST_F(IdentificationScreenTest, WritesTheScreenAtEveryProfile) {
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        // The profile is applied before the window and screen are made for that profile.
        useProfile(profile);
        auto window = platform::Window::make();
        auto screen = makeScreen();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        runUntilIdle();
        window->layoutIfNeeded();
        // The picture is written before any expectation, so it exists for inspection even if a
        // check below fails or an ASSERT returns early.
        test::writeGalleryPicture(*window, "screen-renders", "identification", profile);

        const auto picture = test::pictureOf(*window);
        const auto page = KavriStyle::color(KavriStyle::Color::Background);
        // Samples two points 4 pt in from opposite corners, away from the exact edge pixels.
        test::expectColourAt(*picture, {4, 4}, page);
        test::expectColourAt(*picture, {profile.size.width - 4, profile.size.height - 4}, page);
        auto progress =
            std::dynamic_pointer_cast<KavriProgressOverlay>(screen->overlayPresenter()->activeEntry()->overlay);
        ASSERT_TRUE(progress);
        // The overlay holds the indicator weakly; it is read while the screen keeps the overlay
        // alive.
        const auto& indicator = *progress->imageProgress.lock();
        test::expectSeenInSafeArea(*window, indicator, profile);
        const auto place = test::frameOn(*window, indicator);
        // The indicator must be centred on the whole screen, not on the safe area, within 1 pt on
        // each axis.
        EXPECT_NEAR(place.midX(), profile.size.width / 2, 1);
        EXPECT_NEAR(place.midY(), profile.size.height / 2, 1);
        // More than 5% of the indicator's frame must differ from the page colour, which proves
        // something is drawn there.
        EXPECT_GT(test::drawnShare(*picture, place, page), 0.05) << "the loading animation is drawn";
    }
}

/// The entry object puts the library's router in place at every start, unless another is there.
class LibraryRouterTest : public ManualClockTest {
protected:
    // Clears both the router instance and the factory, so every test starts without a router, and
    // installs a fake reachability provider as the current one.
    void SetUp() override {
        ManualClockTest::SetUp();
        KavriUIRouterProtocol::sharedInstance() = nullptr;
        KavriUIRouterProtocol::factory() = nullptr;
        provider = std::make_shared<platform::FakeReachabilityFlagsProvider>();
        platform::ReachabilityFlagsProvider::setCurrent(provider);
        // Unreachable: the start ends before the session, which this test does not need.
        provider->setFlags(KavriSDK::shared().reachabilityHost, 0);
    }
    // The queue is drained first, so work queued by start runs while the fake provider is still
    // installed; the global router, reachability and provider are reset afterwards.
    void TearDown() override {
        runUntilIdle();
        KavriUIRouterProtocol::sharedInstance() = nullptr;
        KavriUIRouterProtocol::factory() = nullptr;
        KavriNetwork::reachability() = nullptr;
        platform::ReachabilityFlagsProvider::setCurrent(nullptr);
        ManualClockTest::TearDown();
    }
    std::shared_ptr<platform::FakeReachabilityFlagsProvider> provider;
};

// The first start finds no router and no factory and installs the library's KavriUIRouter.
TEST_F(LibraryRouterTest, StartInstallsTheScreensRouterUnlessAnotherIsInPlace) {
    ASSERT_EQ(KavriUIRouterProtocol::shared(), nullptr);
    KavriSDK::shared().start("DEV-ABCDE", "en", nullptr, nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<KavriUIRouter>(KavriUIRouterProtocol::shared()));

    // A router with empty bodies; only its type is checked.
    class OtherRouter : public KavriUIRouterProtocol {
        void beginFlow(std::shared_ptr<platform::ViewController>, const std::string&) override {}
        void finishFlow(KavriSDK::IdentResult, const std::string&) override {}
        void showNoConnectionPopup() override {}
        void showSessionTimeoutPopup() override {}
        void showCameraSettingPopup() override {}
    };
    // With the instance cleared, the factory is the only source of a router for the second start,
    // and its type must win over the library's own.
    KavriUIRouterProtocol::sharedInstance() = nullptr;
    KavriUIRouterProtocol::factory() = [] { return std::make_shared<OtherRouter>(); };
    KavriSDK::shared().start("DEV-ABCDE", "en", nullptr, nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<OtherRouter>(KavriUIRouterProtocol::shared()));
}

}  // namespace
}  // namespace kavri::test
