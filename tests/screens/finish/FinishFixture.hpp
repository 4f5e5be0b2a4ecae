#pragma once

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AnalyticsCapture.hpp"
#include "TempDirectory.hpp"
#include "kavri/KavriSDK.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/StoreReviewController.hpp"
#include "screens/finish/FinishSession.hpp"
#include "tests/support/ViewsFixture.hpp"

namespace kavri::test {

/// Manual clock, built-in theme, a fresh configuration and application, recorded analytics and
/// review requests, and a session whose token and final reports the test reads.
class FinishTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        platform::Application::shared().reset();
        platform::StoreReviewController::reset();
        KavriSDK::shared().config().reset();
        analytics = std::make_unique<AnalyticsCapture>();
    }
    void TearDown() override {
        platform::Bundle::main() = savedMainBundle;
        KavriSDK::shared().config().reset();
        platform::StoreReviewController::reset();
        platform::Application::shared().reset();
        analytics.reset();
        ViewsTest::TearDown();
    }

    FinishSession session() {
        return {.token = [this] { return token; },
                .finalizeFinish = [this](bool result) { finalized.push_back(result); }};
    }
    /// The host application's bundle identifier, as its information dictionary states it.
    void useHostIdentifier(const std::string& identifier) {
        std::ofstream(hostBundle.path() / "Info.json") << R"({"CFBundleIdentifier": ")" + identifier + R"("})";
        platform::Bundle::main() = platform::Bundle(hostBundle.path());
    }
    /// Redirect feature and link as a server's customisation sets them.
    static void configureRedirect(bool featureOn, const std::string& link) {
        auto& config = KavriSDK::shared().config();
        if (featureOn) config.enableFeature(KavriSDKFeature::REDIRECT_LINK);
        config.setRedirectLink(link);
    }

    std::string token = "ID-7Q4F-2K9X";
    std::vector<bool> finalized;
    std::unique_ptr<AnalyticsCapture> analytics;
    TempDirectory hostBundle;
    platform::Bundle savedMainBundle = platform::Bundle::main();
};

}  // namespace kavri::test
