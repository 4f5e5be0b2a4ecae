#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ViewsFixture.hpp"
#include "kavri/KavriSDK.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/ViewController.hpp"
#include "platform/ui/Window.hpp"
#include "screens/popup/AbortAction.hpp"
#include "tests/services/SessionFlowFakes.hpp"

namespace kavri::test {

/// The aborts a popup asked for.
struct AbortRecorder {
    struct Call {
        std::optional<ReasonItem> reason;
        bool needSendAPICancel;
    };
    std::shared_ptr<std::vector<Call>> calls = std::make_shared<std::vector<Call>>();
    AbortAction action() const {
        return [calls = calls](const std::optional<ReasonItem>& reason, bool needSendAPICancel) {
            calls->push_back({reason, needSendAPICancel});
        };
    }
};

/// A host screen on the key window of the chosen profile, analytics on a memory transport, and
/// the configuration and application state put back afterwards.
class PopupTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        platform::Application::shared().reset();
        KavriSDK::shared().resetConfig();
        analytics = std::make_unique<AnalyticsCapture>();
        showHost();
    }
    void TearDown() override {
        window.reset();
        host.reset();
        platform::Application::shared().reset();
        KavriSDK::shared().resetConfig();
        analytics.reset();
        ViewsTest::TearDown();
    }
    /// A fresh key window with a plain host screen (for the current profile).
    void showHost() {
        platform::Application::shared().reset();
        host = std::make_shared<platform::ViewController>();
        host->view()->setBackgroundColor(platform::Color::rgba(0.45, 0.5, 0.55));
        window = platform::Window::make();
        window->setRootViewController(host);
        window->makeKeyAndVisible();
        runUntilIdle();
    }
    /// Presents `popup` on the host over the current context and lets the transition end.
    void present(const std::shared_ptr<platform::ViewController>& popup) {
        popup->modalPresentationStyle = platform::ModalPresentationStyle::overCurrentContext;
        host->present(popup, false);
        runUntilIdle();
    }
    std::vector<std::string> events() const { return analytics->events(); }

    std::shared_ptr<platform::ViewController> host;
    std::shared_ptr<platform::Window> window;
    std::unique_ptr<AnalyticsCapture> analytics;
    AbortRecorder aborts;
};

}  // namespace kavri::test
