#include "screens/KavriUIRouter.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "ManualClockFixture.hpp"
#include "kavri/KavriSDK.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/KeyboardManager.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "platform/ui/Window.hpp"
#include "services/KavriIdentOrchestrator.hpp"

namespace kavri::test {
namespace {

using Stack = std::vector<std::shared_ptr<platform::ViewController>>;
using Reports = std::vector<std::pair<KavriSDK::IdentResult, std::string>>;

// Stand-ins for the flow's three screens, told apart by type as the router tells them.
class ConsentScreen : public platform::ViewController {};
class IntroScreen : public platform::ViewController {};
class IdentificationScreen : public platform::ViewController {};

/// An entry object of the test's own: its configuration chooses the screens, and what it would
/// hand the host's listener is recorded instead of shutting a session down.
class RecordingEntry : public KavriSDK {
public:
    void finish(IdentResult identResult, const std::string& message) override {
        reports.emplace_back(identResult, message);
    }
    Reports reports;
};

class RouterTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        platform::Application::shared().reset();
        platform::KeyboardManager::shared().setEnabled(false);
        KavriUIRouterProtocol::sharedInstance() = nullptr;
        entry = std::make_unique<RecordingEntry>();
        // Each test switches on the screens it wants.
        entry->config().disableFeature(KavriSDKFeature::CONSENT_SCREEN);
        entry->config().disableFeature(KavriSDKFeature::INTRO_SCREEN);
        hostNavigation = nullptr;
        startProcesses = 0;
        visibleAtStart = nullptr;
        window = platform::Window::make();
        h1 = std::make_shared<platform::ViewController>();
        h2 = std::make_shared<platform::ViewController>();
    }
    void TearDown() override {
        advanceSeconds(1);
        KavriUIRouterProtocol::sharedInstance() = nullptr;
        KavriUIRouterProtocol::factory() = nullptr;
        platform::KeyboardManager::shared().setEnabled(false);
        ManualClockTest::TearDown();
    }

    /// The host shows [H1, H2] in its navigation controller.
    void hostWithNavigation() {
        hostNavigation = platform::NavigationController::make(h1);
        hostNavigation->pushViewController(h2, false);
        window->setRootViewController(hostNavigation);
        window->makeKeyAndVisible();
        runUntilIdle();
    }
    /// The host shows H1 alone, without a navigation controller.
    void hostWithoutNavigation() {
        window->setRootViewController(h1);
        window->makeKeyAndVisible();
        runUntilIdle();
    }

    /// A router like the library's, with the test's screens and entry object, stored as the
    /// shared one.
    std::shared_ptr<KavriUIRouter> makeRouter() {
        KavriUIRouter::Environment environment;
        environment.makeConsentScreen = [] { return std::make_shared<ConsentScreen>(); };
        environment.makeIntroScreen = [] { return std::make_shared<IntroScreen>(); };
        environment.makeIdentificationScreen = [] { return std::make_shared<IdentificationScreen>(); };
        environment.isFrameworkScreen = [](const platform::ViewController& controller) {
            return dynamic_cast<const ConsentScreen*>(&controller) || dynamic_cast<const IntroScreen*>(&controller) ||
                   dynamic_cast<const IdentificationScreen*>(&controller);
        };
        environment.startProcess = [this] {
            ++startProcesses;
            visibleAtStart = topScreen();
        };
        environment.entry = entry.get();
        auto router = std::make_shared<KavriUIRouter>(std::move(environment));
        KavriUIRouterProtocol::sharedInstance() = router;
        return router;
    }

    /// The framework's screen on top of the host's stack, or of the navigation controller
    /// presented over the host.
    std::shared_ptr<platform::ViewController> topScreen() const {
        if (hostNavigation) return hostNavigation->topViewController();
        auto presented = std::dynamic_pointer_cast<platform::NavigationController>(h1->presentedViewController());
        return presented ? presented->topViewController() : nullptr;
    }

    /// Answers each screen as the user would until the identification screen is up; the
    /// screens shown, by kind.
    std::vector<std::string> walkTheFlow(KavriUIRouter& router) {
        std::vector<std::string> shown;
        for (int step = 0; step < 4; ++step) {
            advanceSeconds(platform::ViewController::kTransitionDuration);
            auto top = topScreen();
            if (std::dynamic_pointer_cast<ConsentScreen>(top)) {
                shown.push_back("consent");
                EXPECT_EQ(startProcesses, 0) << "the step loop waits for the identification screen";
                router.proceedAfterConsent();
            } else if (std::dynamic_pointer_cast<IntroScreen>(top)) {
                shown.push_back("intro");
                EXPECT_EQ(startProcesses, 0) << "the step loop waits for the identification screen";
                router.proceedAfterIntro();
            } else {
                if (std::dynamic_pointer_cast<IdentificationScreen>(top)) shown.push_back("identification");
                break;
            }
        }
        return shown;
    }

    std::unique_ptr<RecordingEntry> entry;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::ViewController> h1, h2;
    std::shared_ptr<platform::NavigationController> hostNavigation;
    int startProcesses = 0;
    std::shared_ptr<platform::ViewController> visibleAtStart;
};

TEST_F(RouterTest, FlowMatrixOrdersTheScreensAndStartsTheStepLoopOnceAfterTheIdentificationScreen) {
    struct Case {
        bool consent, intro, items;
        std::vector<std::string> screens;
    };
    const std::vector<Case> cases{
        {true, true, true, {"consent", "intro", "identification"}},
        {true, true, false, {"consent", "identification"}},
        {true, false, true, {"consent", "identification"}},
        {false, true, true, {"intro", "identification"}},
        {false, true, false, {"identification"}},
        {false, false, false, {"identification"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "consent " << c.consent << ", intro " << c.intro << ", items " << c.items);
        TearDown();
        SetUp();
        hostWithNavigation();
        if (c.consent) entry->config().enableFeature(KavriSDKFeature::CONSENT_SCREEN);
        if (c.intro) entry->config().enableFeature(KavriSDKFeature::INTRO_SCREEN);
        if (c.items) entry->config().setIntroData({IntroItem("One", ""), IntroItem("Two", "")});
        auto router = makeRouter();

        router->beginFlow(h2, "DEV-ABCDE");
        EXPECT_TRUE(platform::KeyboardManager::shared().isEnabled());
        EXPECT_EQ(walkTheFlow(*router), c.screens);
        EXPECT_EQ(startProcesses, 1);
        EXPECT_TRUE(std::dynamic_pointer_cast<IdentificationScreen>(visibleAtStart))
            << "the identification screen is pushed before the step loop starts";
        // Every screen sits on the host's own stack above its screens, in light style.
        const auto& stack = hostNavigation->viewControllers();
        ASSERT_EQ(stack.size(), 2 + c.screens.size());
        EXPECT_EQ(stack[0], h1);
        EXPECT_EQ(stack[1], h2);
        for (size_t i = 2; i < stack.size(); ++i) {
            EXPECT_EQ(stack[i]->overrideUserInterfaceStyle, platform::UserInterfaceStyle::light);
        }
        EXPECT_EQ(router->activeViewController, stack.back());
    }
}

TEST_F(RouterTest, WithoutAHostNavigationTheFirstScreenIsPresentedAndTheRestPushedOntoIt) {
    hostWithoutNavigation();
    entry->config().enableFeature(KavriSDKFeature::CONSENT_SCREEN);
    auto router = makeRouter();
    router->beginFlow(h1, "DEV-ABCDE");

    // Presented at once, without animation, full screen in a navigation controller without bar.
    runUntilIdle();
    auto presented = std::dynamic_pointer_cast<platform::NavigationController>(h1->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->modalPresentationStyle, platform::ModalPresentationStyle::fullScreen);
    EXPECT_TRUE(presented->isNavigationBarHidden());
    ASSERT_EQ(presented->viewControllers().size(), 1u);
    auto consent = presented->topViewController();
    EXPECT_TRUE(std::dynamic_pointer_cast<ConsentScreen>(consent));
    EXPECT_TRUE(consent->view()->window());

    // The next screen is pushed with animation onto that navigation controller.
    router->proceedAfterConsent();
    runUntilIdle();
    auto identification = presented->topViewController();
    ASSERT_TRUE(std::dynamic_pointer_cast<IdentificationScreen>(identification));
    EXPECT_TRUE(consent->view()->window()) << "still moving out";
    advanceSeconds(platform::ViewController::kTransitionDuration);
    EXPECT_FALSE(consent->view()->window());
    EXPECT_TRUE(identification->view()->window());
    EXPECT_EQ(startProcesses, 1);
    EXPECT_EQ(h1->presentedViewController(), presented);
}

TEST_F(RouterTest, FinishInTheHostStackLeavesTheHostScreensAndReportsOnceAtOnce) {
    hostWithNavigation();
    entry->config().enableFeature(KavriSDKFeature::CONSENT_SCREEN);
    entry->config().enableFeature(KavriSDKFeature::INTRO_SCREEN);
    entry->config().setIntroData({IntroItem("One", "")});
    auto router = makeRouter();
    router->beginFlow(h2, "DEV-ABCDE");
    walkTheFlow(*router);
    ASSERT_EQ(hostNavigation->viewControllers().size(), 5u);
    std::weak_ptr<platform::ViewController> identification = hostNavigation->topViewController();
    std::weak_ptr<KavriUIRouter> finished = router;

    router->finishFlow(KavriSDK::IdentResult::CANCELLED, "Cancelled");
    EXPECT_EQ(entry->reports, (Reports{{KavriSDK::IdentResult::CANCELLED, "Cancelled"}})) << "synchronously";
    EXPECT_EQ(hostNavigation->viewControllers(), (Stack{h1, h2}));
    EXPECT_EQ(router->activeViewController, nullptr);
    EXPECT_EQ(KavriUIRouterProtocol::sharedInstance(), nullptr);
    router.reset();
    visibleAtStart.reset();
    EXPECT_TRUE(finished.expired());
    runUntilIdle();
    EXPECT_EQ(h2->view()->window(), window.get()) << "back without animation";
    EXPECT_TRUE(identification.expired());

    // A second end reaches a fresh router and tells the host nothing more.
    KavriUIRouter::Environment environment;
    environment.entry = entry.get();
    KavriUIRouterProtocol::sharedInstance() = std::make_shared<KavriUIRouter>(environment);
    KavriUIRouterProtocol::shared()->finishFlow(KavriSDK::IdentResult::ERROR, "Again");
    EXPECT_EQ(entry->reports.size(), 1u);
    EXPECT_EQ(hostNavigation->viewControllers(), (Stack{h1, h2}));
}

TEST_F(RouterTest, FinishWithoutHostNavigationReportsOnlyWhenTheDismissalHasCompleted) {
    hostWithoutNavigation();
    auto router = makeRouter();
    router->beginFlow(h1, "DEV-ABCDE");
    runUntilIdle();
    ASSERT_TRUE(h1->presentedViewController());

    router->finishFlow(KavriSDK::IdentResult::FINISHED, "Done");
    EXPECT_EQ(KavriUIRouterProtocol::sharedInstance(), nullptr) << "the slot is empty before the dismissal ends";
    router.reset();
    // An end that arrives meanwhile finds a fresh router and must not report in its place.
    makeRouter()->finishFlow(KavriSDK::IdentResult::ERROR, "Late");
    advanceSeconds(platform::ViewController::kTransitionDuration - 0.05);
    EXPECT_TRUE(entry->reports.empty()) << "the dismissal is animated";
    advanceSeconds(0.05);
    EXPECT_EQ(entry->reports, (Reports{{KavriSDK::IdentResult::FINISHED, "Done"}}));
    EXPECT_EQ(h1->presentedViewController(), nullptr);
    EXPECT_EQ(h1->view()->window(), window.get());
}

// An end that finds no screens to take away reports a failure once, with the failure's text
// whatever the end came with: code 2 never goes with the success or the cancelled text.
TEST_F(RouterTest, AnEndWithoutScreensReportsTheFailureTextOnce) {
    struct Case {
        const char* name;
        bool beginsWithoutHostController;
        KavriSDK::IdentResult result;
        const char* message;
    };
    const Case cases[] = {
        {"ended before the flow began", false, KavriSDK::IdentResult::CANCELLED, "Ident cancelled"},
        {"ended before the flow began", false, KavriSDK::IdentResult::FINISHED, "Success"},
        {"no host controller", true, KavriSDK::IdentResult::CANCELLED, "Ident cancelled"},
        {"no host controller", true, KavriSDK::IdentResult::FINISHED, "Success"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << c.message);
        TearDown();
        SetUp();
        auto router = makeRouter();
        if (c.beginsWithoutHostController) {
            router->beginFlow(nullptr, "DEV-ABCDE");
            EXPECT_EQ(startProcesses, 0) << "no screens, no step loop";
        }
        router->finishFlow(c.result, c.message);
        EXPECT_EQ(entry->reports,
                  (Reports{{KavriSDK::IdentResult::ERROR, KavriIdentOrchestrator::startFailureText()}}));
        makeRouter()->finishFlow(KavriSDK::IdentResult::FINISHED, "Again");
        EXPECT_EQ(entry->reports.size(), 1u);
    }
}

// A router without the host's controller (one made after the flow ended, or before it began)
// shows nothing and starts no step loop.
TEST_F(RouterTest, ProceedingWithoutAHostControllerShowsNothingAndStartsNoStepLoop) {
    hostWithNavigation();
    auto router = makeRouter();
    router->proceedAfterConsent();
    router->proceedAfterIntro();
    runUntilIdle();
    EXPECT_EQ(hostNavigation->viewControllers(), (Stack{h1, h2}));
    EXPECT_EQ(router->activeViewController, nullptr);
    EXPECT_EQ(startProcesses, 0);
}

// The result arrives while the intro screen is up; its ready button, tapped while the screens
// close (0.35 s), must not start a second step loop: the closing screen takes no touch (and the
// fresh router a tap would reach has no host controller, the test above).
TEST_F(RouterTest, ATapDuringTheClosingAnimationStartsNoNewStepLoop) {
    hostWithoutNavigation();
    entry->config().enableFeature(KavriSDKFeature::INTRO_SCREEN);
    entry->config().setIntroData({IntroItem("One", "")});
    // As the library's intro screen: its button asks the shared router, made when there is none.
    KavriUIRouterProtocol::factory() = [this] { return makeRouter(); };
    auto ready = std::make_shared<platform::Button>(platform::Rect(50, 300, 200, 50));
    ready->addTarget(
        this,
        [](platform::Control&) {
            std::dynamic_pointer_cast<KavriUIRouter>(KavriUIRouterProtocol::shared())->proceedAfterIntro();
        },
        platform::touchUpInside);
    auto router = makeRouter();
    router->beginFlow(h1, "DEV-ABCDE");
    advanceSeconds(platform::ViewController::kTransitionDuration);
    auto intro = topScreen();
    ASSERT_TRUE(std::dynamic_pointer_cast<IntroScreen>(intro));
    intro->view()->addSubview(ready);
    EXPECT_EQ(startProcesses, 0);

    router->finishFlow(KavriSDK::IdentResult::CANCELLED, "Cancelled");
    router.reset();
    advanceSeconds(0.1);
    EXPECT_TRUE(intro->view()->window()) << "still closing";
    EXPECT_FALSE(platform::UiTestDriver::tap(ready)) << "the closing screen takes no touch";
    EXPECT_EQ(KavriUIRouterProtocol::sharedInstance(), nullptr) << "no router was asked for";
    advanceSeconds(platform::ViewController::kTransitionDuration);
    EXPECT_EQ(startProcesses, 0);
    EXPECT_EQ(h1->presentedViewController(), nullptr);
    EXPECT_EQ(entry->reports, (Reports{{KavriSDK::IdentResult::CANCELLED, "Cancelled"}}));
}

}  // namespace
}  // namespace kavri::test
