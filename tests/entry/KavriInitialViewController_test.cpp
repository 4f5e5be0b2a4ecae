#include "kavri/KavriInitialViewController.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "ManualClockFixture.hpp"
#include "ProfilePicture.hpp"
#include "basics/KavriNetwork.hpp"
#include "platform/network/ReachabilityFlagsProvider.hpp"
#include "platform/ui/AnimationView.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/KeyboardManager.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "screens/KavriUIRouter.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri::test {
namespace {

using Stack = std::vector<std::shared_ptr<platform::ViewController>>;

const std::string kWrongFormat = "The identification could not be started. Please check your ident code and try again.";

/// The host's navigation bar and back-swipe at one moment.
struct BarState {
    bool barHidden;
    bool popGesture;
    bool operator==(const BarState&) const = default;
};

BarState barStateOf(const platform::NavigationController& navigation) {
    return {navigation.isNavigationBarHidden(), navigation.interactivePopGestureEnabled};
}

/// Records every result, with the host's bar and back-swipe as they were when it was told.
class RecordingDelegate : public KavriFinishDelegate {
public:
    struct Call {
        KavriSDK::IdentResult result;
        std::string message;
        std::optional<BarState> host;
    };
    void finishKavriFlow(KavriSDK::IdentResult result, const std::string& message) override {
        auto navigation = host.lock();
        calls.push_back({result, message, navigation ? std::optional(barStateOf(*navigation)) : std::nullopt});
    }
    /// Weak: the host's stack holds the screen, which holds this delegate.
    std::weak_ptr<platform::NavigationController> host;
    std::vector<Call> calls;
};

/// An entry object that keeps what the screen starts with and ends the session when the test
/// says so, as the library's does after the flow (without a server session to shut down).
class StandInEntry : public KavriSDK {
public:
    void start(const std::string& token, const std::string& preferredLanguage,
               std::shared_ptr<platform::ViewController> fromViewController, Listener listener) override {
        ++starts;
        startedToken = token;
        startedLanguage = preferredLanguage;
        from = fromViewController;
        kept = std::move(listener);
        if (router) router->beginFlow(fromViewController, token);
    }
    void finish(IdentResult identResult, const std::string& message) override {
        auto told = std::move(kept);
        kept = nullptr;
        if (told) told(identResult, message);
    }

    int starts = 0;
    std::string startedToken, startedLanguage;
    std::shared_ptr<platform::ViewController> from;
    Listener kept;
    /// The flow's router, when the test runs the screens too.
    std::shared_ptr<KavriUIRouter> router;
};

/// The screen, starting through the test's entry object.
class ScreenWithStandInEntry : public KavriInitialViewController {
public:
    ScreenWithStandInEntry(StandInEntry& standIn, std::shared_ptr<KavriFinishDelegate> delegate)
        : KavriInitialViewController("DEV-ABCDE", "de", std::move(delegate)), standIn(standIn) {}

protected:
    KavriSDK& entry() override { return standIn; }

private:
    StandInEntry& standIn;
};

class IdentificationScreen : public platform::ViewController {};

class InitialViewControllerTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        platform::Application::shared().reset();
        platform::KeyboardManager::shared().setEnabled(false);
        KavriAnimationAssets::reset();
        KavriStyle::reset();
        KavriUIRouterProtocol::sharedInstance() = nullptr;
        provider = std::make_shared<platform::FakeReachabilityFlagsProvider>();
        provider->setFlags(KavriSDK::shared().reachabilityHost, platform::ReachabilityFlag::reachable);
        platform::ReachabilityFlagsProvider::setCurrent(provider);
        window = platform::Window::make();
        h1 = std::make_shared<platform::ViewController>();
        delegate = std::make_shared<RecordingDelegate>();
    }
    void TearDown() override {
        window->setRootViewController(nullptr);
        advanceSeconds(1);
        KavriUIRouterProtocol::sharedInstance() = nullptr;
        platform::KeyboardManager::shared().setEnabled(false);
        KavriNetwork::reachability() = nullptr;
        platform::ReachabilityFlagsProvider::setCurrent(nullptr);
        KavriStyle::reset();
        ManualClockTest::TearDown();
    }

    /// The host shows H1 in its navigation controller, with the bar and back-swipe as given.
    void hostWithNavigation(BarState state) {
        hostNavigation = platform::NavigationController::make(h1);
        hostNavigation->setNavigationBarHidden(state.barHidden, false);
        hostNavigation->interactivePopGestureEnabled = state.popGesture;
        delegate->host = hostNavigation;
        window->setRootViewController(hostNavigation);
        window->makeKeyAndVisible();
        runUntilIdle();
    }

    /// Shows the screen the way the host does: pushed onto its navigation controller, or as the
    /// window's root when it has none.
    void show(const std::shared_ptr<platform::ViewController>& screen) {
        if (hostNavigation) {
            hostNavigation->pushViewController(screen, false);
        } else {
            window->setRootViewController(screen);
            window->makeKeyAndVisible();
        }
    }

    static std::shared_ptr<platform::NavigationController> embeddedNavigation(KavriInitialViewController& screen) {
        if (screen.children().size() != 1) return nullptr;
        return std::dynamic_pointer_cast<platform::NavigationController>(screen.children().front());
    }

    std::shared_ptr<platform::FakeReachabilityFlagsProvider> provider;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::ViewController> h1;
    std::shared_ptr<platform::NavigationController> hostNavigation;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(InitialViewControllerTest, MalformedTokenReachesTheDelegateOnALaterTurnAfterTheHostBarIsRestored) {
    struct Case {
        const char* name;
        std::optional<BarState> host;  // none: shown without a navigation controller
    };
    const std::vector<Case> cases{
        {"bar visible, back-swipe on", BarState{false, true}},
        {"bar hidden, back-swipe off", BarState{true, false}},
        {"bar hidden, back-swipe on", BarState{true, true}},
        {"no navigation controller", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hostNavigation = nullptr;
        delegate = std::make_shared<RecordingDelegate>();
        if (c.host) hostWithNavigation(*c.host);
        auto screen = std::make_shared<KavriInitialViewController>("DEVABCDE", "en", delegate);
        show(screen);

        EXPECT_TRUE(delegate->calls.empty()) << "never within the turn that started the session";
        EXPECT_TRUE(screen->loading->animation()) << "the loading animation shows meanwhile";
        EXPECT_TRUE(screen->loading->isAnimationPlaying());
        if (hostNavigation) {
            EXPECT_EQ(barStateOf(*hostNavigation), (BarState{true, false}));
        }

        runUntilIdle();
        ASSERT_EQ(delegate->calls.size(), 1u);
        EXPECT_EQ(delegate->calls[0].result, KavriSDK::IdentResult::ERROR);
        EXPECT_EQ(delegate->calls[0].message, kWrongFormat);
        EXPECT_EQ(delegate->calls[0].host, c.host) << "restored before the delegate is told";
        if (hostNavigation) {
            EXPECT_EQ(hostNavigation->topViewController(), screen) << "the screen stays for the host to remove";
        }
    }
}

TEST_F(InitialViewControllerTest, StartsTheSessionFromAnEmbeddedNavigationControllerBelowTheLoadingAnimation) {
    StandInEntry standIn;
    auto screen = std::make_shared<ScreenWithStandInEntry>(standIn, delegate);
    show(screen);
    screen->view()->layoutIfNeeded();

    ASSERT_EQ(standIn.starts, 1);
    EXPECT_EQ(standIn.startedToken, "DEV-ABCDE");
    EXPECT_EQ(standIn.startedLanguage, "de");
    auto navigation = embeddedNavigation(*screen);
    ASSERT_TRUE(navigation);
    EXPECT_EQ(standIn.from, navigation);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(navigation->viewControllers().empty());
    EXPECT_EQ(navigation->view()->superview(), screen->view());
    EXPECT_EQ(navigation->view()->frame(), screen->view()->bounds());
    EXPECT_EQ(screen->view()->backgroundColor(), platform::Color::whiteColor());

    // Centred, 150 points above the middle, no larger than 50 points.
    EXPECT_EQ(screen->loading->superview(), navigation->view());
    const auto bounds = navigation->view()->bounds();
    const auto frame = screen->loading->frame();
    EXPECT_GT(frame.size.width, 0);
    EXPECT_LE(frame.size.width, 50);
    EXPECT_LE(frame.size.height, 50);
    EXPECT_DOUBLE_EQ(frame.midX(), bounds.midX());
    EXPECT_DOUBLE_EQ(frame.midY(), bounds.midY() - 150);

    // A later appearance starts nothing more.
    screen->beginAppearance(true, false);
    EXPECT_EQ(standIn.starts, 1);
}

TEST_F(InitialViewControllerTest, LoadingAnimationLoopsInThePrimaryColour) {
    KavriStyle::setColor(KavriStyle::Color::Primary, 0x00FF00);
    StandInEntry standIn;
    auto screen = std::make_shared<ScreenWithStandInEntry>(standIn, delegate);
    show(screen);
    screen->view()->layoutIfNeeded();
    // Far longer than one pass of the animation: it loops.
    advanceSeconds(10);
    EXPECT_TRUE(screen->loading->isAnimationPlaying());
    EXPECT_EQ(screen->loading->backgroundBehavior, platform::LottieBackgroundBehavior::pauseAndRestore);
    auto image = platform::Renderer::render(*screen->loading, 1);
    int drawn = 0;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x) {
            const auto pixel = image->pixel(x, y);
            if (pixel.alpha < 0.5) continue;
            ++drawn;
            EXPECT_NEAR(pixel.green, 1, 0.05) << x << "," << y;
            EXPECT_NEAR(pixel.red, 0, 0.05) << x << "," << y;
        }
    }
    EXPECT_GT(drawn, 0);
}

TEST_F(InitialViewControllerTest, HostBarStateIsSavedOnceAndRestoredBeforeTheDelegateIsTold) {
    hostWithNavigation({false, true});
    StandInEntry standIn;
    auto screen = std::make_shared<ScreenWithStandInEntry>(standIn, delegate);
    show(screen);
    runUntilIdle();
    EXPECT_EQ(barStateOf(*hostNavigation), (BarState{true, false}));

    // The host shows a screen of its own over it with the bar hidden and the back-swipe off,
    // then comes back: the state worth restoring is still the first one.
    auto other = std::make_shared<platform::ViewController>();
    hostNavigation->pushViewController(other, false);
    runUntilIdle();
    EXPECT_FALSE(screen->loading->superview()) << "gone once the screen disappeared";
    hostNavigation->popViewController(false);
    runUntilIdle();
    EXPECT_EQ(barStateOf(*hostNavigation), (BarState{true, false}));
    EXPECT_FALSE(screen->loading->superview()) << "not added again";

    ASSERT_TRUE(standIn.kept);
    standIn.finish(KavriSDK::IdentResult::CANCELLED, "cancelled");
    ASSERT_EQ(delegate->calls.size(), 1u) << "told within the session's end";
    EXPECT_EQ(delegate->calls[0].result, KavriSDK::IdentResult::CANCELLED);
    EXPECT_EQ(delegate->calls[0].message, "cancelled");
    EXPECT_EQ(delegate->calls[0].host, (BarState{false, true}));
}

TEST_F(InitialViewControllerTest, FlowRunsOnTheHostStackAndEndsWithTheScreenOnTopAndTheBarBack) {
    hostWithNavigation({false, true});
    StandInEntry standIn;
    KavriUIRouter::Environment environment;
    environment.makeIdentificationScreen = [] { return std::make_shared<IdentificationScreen>(); };
    environment.isFrameworkScreen = [](const platform::ViewController& controller) {
        return dynamic_cast<const IdentificationScreen*>(&controller) != nullptr;
    };
    environment.entry = &standIn;
    standIn.router = std::make_shared<KavriUIRouter>(std::move(environment));
    standIn.config().disableFeature(KavriSDKFeature::CONSENT_SCREEN);
    standIn.config().disableFeature(KavriSDKFeature::INTRO_SCREEN);

    auto screen = std::make_shared<ScreenWithStandInEntry>(standIn, delegate);
    show(screen);
    advanceSeconds(1);
    ASSERT_EQ(hostNavigation->viewControllers().size(), 3u);
    EXPECT_TRUE(std::dynamic_pointer_cast<IdentificationScreen>(hostNavigation->topViewController()));

    // Taking the flow's screens off shows this screen again, which hides the bar once more; the
    // host still gets its bar back before it hears the result.
    standIn.router->finishFlow(KavriSDK::IdentResult::FINISHED, "done");
    EXPECT_EQ(hostNavigation->viewControllers(), (Stack{h1, screen}));
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_EQ(delegate->calls[0].result, KavriSDK::IdentResult::FINISHED);
    EXPECT_EQ(delegate->calls[0].host, (BarState{false, true}));
    runUntilIdle();
    EXPECT_EQ(delegate->calls.size(), 1u);
}

TEST_F(InitialViewControllerTest, ScreenThatNeverAppearedLeavesTheHostBarAlone) {
    // Pushed onto a navigation controller that is not on screen: the session starts, but the
    // screen never appears, so there is nothing of the host's to restore.
    hostNavigation = platform::NavigationController::make(h1);
    hostNavigation->setNavigationBarHidden(true, false);
    hostNavigation->loadViewIfNeeded();
    delegate->host = hostNavigation;
    hostNavigation->pushViewController(std::make_shared<KavriInitialViewController>("DEVABCDE", "en", delegate), false);
    runUntilIdle();
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_EQ(delegate->calls[0].host, (BarState{true, true}));
}

TEST_F(InitialViewControllerTest, NobodyIsToldWithoutADelegateOrAfterTheHostReleasedTheScreen) {
    hostWithNavigation({false, true});
    // Without a delegate the session still ends and the host's bar comes back.
    auto withoutDelegate = std::make_shared<KavriInitialViewController>();
    show(withoutDelegate);
    runUntilIdle();
    EXPECT_EQ(barStateOf(*hostNavigation), (BarState{false, true}));

    // A screen released before the result reports nothing.
    auto released = std::make_shared<KavriInitialViewController>("DEVABCDE", "en", delegate);
    released->loadViewIfNeeded();
    released.reset();
    runUntilIdle();
    EXPECT_TRUE(delegate->calls.empty());
}

/// Writes screen-renders/<profile>/initial_loading.png below the working folder (the build
/// folder) for a person to look at; checks only that each picture was written.
TEST_F(InitialViewControllerTest, WritesTheLoadingScreenAtEveryProfile) {
    StandInEntry standIn;
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        platform::Screen::main().setProfile(profile);
        window = platform::Window::make();
        show(std::make_shared<ScreenWithStandInEntry>(standIn, delegate));
        window->layoutIfNeeded();
        advanceSeconds(0.5);
        test::writeGalleryPicture(*window, "screen-renders", "initial_loading", profile);
    }
    platform::Screen::main().setProfile(platform::DeviceProfile::tall());
}

}  // namespace
}  // namespace kavri::test
