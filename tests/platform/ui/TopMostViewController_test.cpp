/*
 * Checks that Application::topMostViewController starts at the key window's root controller and
 * walks down the chain of presented controllers. The fixture resets the shared Application before
 * and after each test, so no window or presentation leaks between tests. Presentations finish only
 * after runUntilIdle, so each query comes after the queued work has run.
 */
#include <gtest/gtest.h>

#include "ManualClockFixture.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Window.hpp"

namespace kavri::platform {
namespace {

class TopMostViewControllerTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        Application::shared().reset();
    }
    void TearDown() override {
        // Moves the manual clock on a second so timed work the test left behind runs while the
        // shared application still exists, then clears it.
        advanceSeconds(1);
        Application::shared().reset();
        ManualClockTest::TearDown();
    }
};

TEST_F(TopMostViewControllerTest, FollowsTheKeyWindowsChainOfPresentedControllers) {
    auto& application = Application::shared();
    EXPECT_EQ(application.topMostViewController(), nullptr) << "no key window";
    auto window = Window::make();
    window->makeKeyAndVisible();
    EXPECT_EQ(application.topMostViewController(), nullptr) << "no root controller";

    auto host = std::make_shared<ViewController>();
    auto navigation = NavigationController::make(host);
    window->setRootViewController(navigation);
    // Making the window key again after the root is set keeps the next lookup on this window's
    // root.
    window->makeKeyAndVisible();
    EXPECT_EQ(application.topMostViewController(), navigation) << "the root, not the controller on top of its stack";

    // Popups pile up over the current context, each on the one below; the next goes on top.
    auto first = std::make_shared<ViewController>();
    first->modalPresentationStyle = ModalPresentationStyle::overCurrentContext;
    host->present(first, false);
    // The presentation completes on the queue, so topMostViewController only sees first after the
    // queue drains.
    runUntilIdle();
    auto second = std::make_shared<ViewController>();
    second->modalPresentationStyle = ModalPresentationStyle::overCurrentContext;
    // The top is first at this point, so second is presented on first and the chain becomes
    // navigation, first, second.
    application.topMostViewController()->present(second, false);
    runUntilIdle();
    EXPECT_EQ(first->presentedViewController(), second);
    EXPECT_EQ(application.topMostViewController(), second);

    // Dismissing from host removes the whole chain above it, so the lookup falls back to the root
    // navigation controller.
    host->dismiss(false);
    runUntilIdle();
    EXPECT_EQ(application.topMostViewController(), navigation);
}

}  // namespace
}  // namespace kavri::platform
