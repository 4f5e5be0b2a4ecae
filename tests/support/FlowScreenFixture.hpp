#pragma once

#include <memory>
#include <vector>

#include "RouterDouble.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Window.hpp"
#include "tests/services/SessionFlowFakes.hpp"
#include "tests/support/ViewsFixture.hpp"

namespace kavri::test {

/// A router double that also records the abort popups asked for.
class FlowScreenRouter : public RouterDouble {
public:
    void showAbortPopup(bool enableSendAPICancel) override { abortPopups.push_back(enableSendAPICancel); }
    std::vector<bool> abortPopups;
};

/// Manual clock, built-in theme, a recording router and analytics, and a key window that shows
/// a flow screen as its root, so that it loads and appears as on a device.
class FlowScreenTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        platform::Application::shared().reset();
        KavriUIRouterProtocol::sharedInstance() = router;
        KavriUIRouterProtocol::factory() = [router = router] { return router; };
        analytics = std::make_unique<AnalyticsCapture>();
    }
    void TearDown() override {
        window.reset();
        RouterDouble::uninstall();
        analytics.reset();
        ViewsTest::TearDown();
    }
    /// Loads the screen on a new key window of the current profile; it appears at once.
    void show(const std::shared_ptr<platform::ViewController>& screen) {
        window = platform::Window::make();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }

    std::shared_ptr<FlowScreenRouter> router = std::make_shared<FlowScreenRouter>();
    std::unique_ptr<AnalyticsCapture> analytics;
    std::shared_ptr<platform::Window> window;
};

}  // namespace kavri::test
