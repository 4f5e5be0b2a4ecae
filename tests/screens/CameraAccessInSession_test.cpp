#include <gtest/gtest.h>

#include "PopupFixture.hpp"
#include "SystemLogCapture.hpp"
#include "basics/KavriCaptureController.hpp"
#include "platform/camera/CaptureDevice.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/KavriUIRouter.hpp"
#include "screens/ident_view/KavriViewController.hpp"
#include "screens/popup/PopupWithHeaderViewController.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/system/KavriCaptureService.hpp"

namespace kavri::test {
namespace {

using platform::AuthorizationStatus;
using platform::CaptureDevice;

/// A session's screens over a host screen as the entry object begins them after a successful
/// preparation: the library's router and identification screen, whose camera is the shared
/// orchestrator's, so that the camera reaches the popup and the analytics through the session's
/// own glue. Only the step loop is left out (it would open the server connection).
class CameraAccessInSessionTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        KavriSDK::shared().config().disableFeature(KavriSDKFeature::CONSENT_SCREEN);
        KavriSDK::shared().config().disableFeature(KavriSDKFeature::INTRO_SCREEN);
        useHostInfo({{"CFBundleName", "Bank"}});
        KavriTextService::shared().importTexts(
            {{"kavri.platform.camera.permision.setting.title", "Allow {0} to use the camera"}});
    }
    void TearDown() override {
        camera()->stop();
        KavriUIRouterProtocol::sharedInstance() = nullptr;
        CaptureDevice::setAuthorizationStatus(AuthorizationStatus::authorized);
        CaptureDevice::setAccessRequestAnswer(true);
        PopupTest::TearDown();
    }

    /// Shows the identification screen over the host through the library's router.
    void beginSession() {
        auto environment = KavriUIRouter::Environment::library();
        environment.startProcess = [this] { ++stepLoopStarts; };
        router = std::make_shared<KavriUIRouter>(std::move(environment));
        KavriUIRouterProtocol::sharedInstance() = router;
        router->beginFlow(host, "DEV-ABCDE");
        runUntilIdle();
    }
    static std::shared_ptr<KavriCaptureService> camera() {
        return std::dynamic_pointer_cast<KavriCaptureService>(KavriIdentOrchestrator::shared().captureService());
    }
    /// The identification screen when it is what the user sees, with nothing over it.
    std::shared_ptr<KavriViewController> visibleIdentificationScreen() const {
        auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(
            platform::Application::shared().topMostViewController());
        return navigation ? std::dynamic_pointer_cast<KavriViewController>(navigation->topViewController()) : nullptr;
    }

    std::shared_ptr<KavriUIRouter> router;
    int stepLoopStarts = 0;
};

TEST_F(CameraAccessInSessionTest, DeniedCameraShowsTheSettingsPopupWhoseCancelOnlyClosesIt) {
    // The router pushes its screens onto a host's navigation controller, or presents them over a
    // host without one: then the camera is asked for while that presentation is under way.
    for (bool hostNavigation : {true, false}) {
        SCOPED_TRACE(hostNavigation ? "pushed" : "presented");
        camera()->stop();
        showHost();
        if (hostNavigation) {
            window->setRootViewController(platform::NavigationController::make(host));
            runUntilIdle();
        }
        analytics = std::make_unique<AnalyticsCapture>();
        CaptureDevice::setAuthorizationStatus(AuthorizationStatus::denied);
        stepLoopStarts = 0;

        beginSession();
        advanceSeconds(platform::ViewController::kTransitionDuration);
        EXPECT_EQ(stepLoopStarts, 1);
        auto popup = std::dynamic_pointer_cast<PopupWithHeaderViewController>(
            platform::Application::shared().topMostViewController());
        ASSERT_TRUE(popup) << "the user is told how to allow the camera";
        EXPECT_EQ(popup->titleLabel.lock()->text(), "Allow Bank to use the camera");
        auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(popup->presentingViewController());
        ASSERT_TRUE(navigation);
        EXPECT_TRUE(std::dynamic_pointer_cast<KavriViewController>(navigation->topViewController()));
        EXPECT_FALSE(camera()->cameraNormalController()->captureSession());

        ASSERT_TRUE(platform::UiTestDriver::tap(popup->buttonLeft.lock()));
        advanceSeconds(platform::ViewController::kTransitionDuration);
        EXPECT_TRUE(visibleIdentificationScreen()) << "the popup is gone, the session's screen stays";
        EXPECT_TRUE(platform::Application::shared().openedURLs().empty());
        EXPECT_EQ(KavriUIRouterProtocol::sharedInstance(), router) << "the session goes on";
        EXPECT_TRUE(events().empty());
    }
}

TEST_F(CameraAccessInSessionTest, UndecidedCameraRecordsTheRequestAndTheUsersAnswer) {
    const platform::CaptureError refusal{platform::CaptureError::kDomain,
                                         platform::CaptureError::kApplicationIsNotAuthorized,
                                         "the application is not authorized to use the camera"};
    struct Case {
        bool granted;
        std::string answer;
    };
    for (const Case& c : {Case{true, "Camera Access - OK"}, Case{false, "Camera Access - Cancel Button"}}) {
        SCOPED_TRACE(c.answer);
        camera()->stop();
        showHost();
        analytics = std::make_unique<AnalyticsCapture>();
        CaptureDevice::setAuthorizationStatus(AuthorizationStatus::notDetermined);
        CaptureDevice::setAccessRequestAnswer(c.granted);
        SystemLogCapture log;
        stepLoopStarts = 0;

        beginSession();
        EXPECT_EQ(events(), (std::vector<std::string>{"Camera Access Request shown", c.answer}));
        EXPECT_TRUE(visibleIdentificationScreen()) << "no popup";
        EXPECT_EQ(stepLoopStarts, 1);
        auto controller = camera()->cameraNormalController();
        if (c.granted) {
            ASSERT_TRUE(controller->captureSession());
            EXPECT_TRUE(controller->captureSession()->isRunning()) << "the preview runs";
            EXPECT_FALSE(log.contains(refusal.description()));
        } else {
            // The set-up after the refusal cannot make a camera input; its error reaches the
            // capture service, which logs it.
            EXPECT_TRUE(log.contains(refusal.description()));
            EXPECT_FALSE(controller->wasSetupSuccess());
        }
    }
}

}  // namespace
}  // namespace kavri::test
