#include <gtest/gtest.h>

#include "PopupFixture.hpp"
#include "RouterDouble.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/ident_view/abort/AbortReasonPopupViewController.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "screens/popup/KavriRouterPopups.hpp"
#include "screens/popup/PopupViewController.hpp"
#include "screens/popup/PopupWithHeaderViewController.hpp"
#include "screens/popup/SessionTimeoutViewController.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/KavriSessionFlowHooks.hpp"
#include "services/system/KavriBackgroundService.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {
namespace {

using platform::AlertController;
using platform::ModalPresentationStyle;

class RouterPopupsTest : public test::PopupTest {
protected:
    std::shared_ptr<platform::ViewController> presentedOnHost() const { return host->presentedViewController(); }
    /// Taps a button of the popup's layout by its outlet name.
    void tapOutlet(const std::shared_ptr<platform::ViewController>& popup, const std::string& name) {
        auto button = platform::UiTestDriver::findByIdentifier(*popup->view(), name);
        ASSERT_TRUE(button) << name;
        ASSERT_TRUE(platform::UiTestDriver::tap(button)) << name;
        runUntilIdle();
    }
    KavriRouterPopups popups{aborts.action()};
};

TEST_F(RouterPopupsTest, NoConnectionAlertUsesTheBundleTextsAndShowsOnceUntilOk) {
    // A server text under the same key is not what the alert says.
    KavriTextService::shared().importTexts({{"kavri.platform.error.noConnection", "from the server"}});
    popups.showNoConnectionPopup();
    advanceSeconds(1);  // the alert comes in animated
    auto alert = std::dynamic_pointer_cast<AlertController>(presentedOnHost());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "");
    EXPECT_EQ(alert->message(), "No internet connection. Please check your connection and try again.");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0].title, "OK");
    EXPECT_TRUE(popups.isPopupShown());

    // Shown once: a second loss of the connection while it is up adds nothing, even on top.
    popups.showNoConnectionPopup();
    runUntilIdle();
    EXPECT_FALSE(alert->presentedViewController());

    ASSERT_TRUE(alert->performAction("OK"));
    advanceSeconds(1);
    EXPECT_FALSE(presentedOnHost());
    EXPECT_FALSE(popups.isPopupShown());

    popups.showNoConnectionPopup();
    runUntilIdle();
    EXPECT_TRUE(std::dynamic_pointer_cast<AlertController>(presentedOnHost()));
}

// A server that drops the channel again and again while the user acknowledges each alert as it
// comes, once while it still comes in: every alert goes with its OK, no loss puts a second one on
// top of one on its way out, and nothing is left over the host's screen.
TEST_F(RouterPopupsTest, NoConnectionAlertsAcknowledgedAsTheyComeLeaveNothingOverTheHost) {
    const auto acknowledgeFrontAlert = [] {
        if (auto alert =
                std::dynamic_pointer_cast<AlertController>(platform::Application::shared().topMostViewController()))
            alert->performAction("OK");
    };
    popups.showNoConnectionPopup();
    advanceSeconds(0.2);
    acknowledgeFrontAlert();  // while it still comes in
    advanceSeconds(0.8);
    acknowledgeFrontAlert();
    advanceSeconds(0.1);
    popups.showNoConnectionPopup();  // the next loss
    advanceSeconds(0.9);
    acknowledgeFrontAlert();
    advanceSeconds(1);

    EXPECT_EQ(platform::Application::shared().topMostViewController(), host);
    EXPECT_FALSE(popups.isPopupShown());
    ASSERT_EQ(window->subviews().size(), 1u) << "an alert's view left in the window covers the host's screen";
    EXPECT_EQ(window->subviews().front(), host->view());

    popups.showNoConnectionPopup();
    advanceSeconds(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<AlertController>(presentedOnHost())) << "the next loss is told";
}

// A loss of the connection while a popup is on its way out: the alert goes up on the host once
// the popup has gone, and a second loss meanwhile adds no second alert.
TEST_F(RouterPopupsTest, NoConnectionAlertAskedWhileAPopupGoesShowsOnceOnTheScreenThatStays) {
    auto leaving = std::make_shared<platform::ViewController>();
    present(leaving);
    leaving->dismiss(true);
    popups.showNoConnectionPopup();
    EXPECT_TRUE(popups.isPopupShown());
    popups.showNoConnectionPopup();
    advanceSeconds(1);
    auto alert = std::dynamic_pointer_cast<AlertController>(presentedOnHost());
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->presentedViewController());
    EXPECT_FALSE(leaving->view()->window());
    EXPECT_EQ(alert->view()->window(), window.get());
}

TEST_F(RouterPopupsTest, DroppedNoConnectionAlertDoesNotSilenceTheNextOne) {
    window.reset();  // no key window: the alert has nowhere to go
    popups.showNoConnectionPopup();
    EXPECT_FALSE(popups.isPopupShown());

    // A host in the middle of another presentation refuses it too.
    showHost();
    host->present(std::make_shared<platform::ViewController>(), true);
    popups.showNoConnectionPopup();
    EXPECT_FALSE(popups.isPopupShown());
    runUntilIdle();
    advanceSeconds(1);

    popups.showNoConnectionPopup();
    runUntilIdle();
    EXPECT_TRUE(popups.isPopupShown());
    auto top = platform::Application::shared().topMostViewController();
    EXPECT_TRUE(std::dynamic_pointer_cast<AlertController>(top));
}

TEST_F(RouterPopupsTest, WithoutAKeyWindowEveryPopupIsDropped) {
    window.reset();
    EXPECT_FALSE(platform::Application::shared().topMostViewController());
    popups.showAbortPopup(true);
    popups.showCameraSettingPopup();
    popups.showSessionTimeoutPopup();
    runUntilIdle();
    EXPECT_FALSE(presentedOnHost());
    EXPECT_TRUE(aborts.calls->empty());
}

TEST_F(RouterPopupsTest, EveryPopupGoesOverTheCurrentContextOfTheTopMostController) {
    struct Case {
        std::string name;
        std::function<void()> show;
        std::function<bool(const std::shared_ptr<platform::ViewController>&)> isIt;
    };
    const Case cases[] = {
        {"abort", [&] { popups.showAbortPopup(false); },
         [](auto& c) { return std::dynamic_pointer_cast<PopupViewController>(c) != nullptr; }},
        {"camera", [&] { popups.showCameraSettingPopup(); },
         [](auto& c) { return std::dynamic_pointer_cast<PopupWithHeaderViewController>(c) != nullptr; }},
        {"timeout", [&] { popups.showSessionTimeoutPopup(); },
         [](auto& c) { return std::dynamic_pointer_cast<SessionTimeoutViewController>(c) != nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showHost();
        // Another popup is up already: the new one lands on top of it, and the host stays seen.
        auto below = std::make_shared<platform::ViewController>();
        present(below);
        c.show();
        runUntilIdle();
        auto shown = below->presentedViewController();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(c.isIt(shown));
        EXPECT_EQ(shown->modalPresentationStyle, ModalPresentationStyle::overCurrentContext);
        EXPECT_TRUE(host->isOnScreen());
    }
}

TEST_F(RouterPopupsTest, ConfirmingTheAbortPopupAbortsAtOnceOrAsksForAReason) {
    for (bool chooseReason : {false, true}) {
        for (bool sendCancel : {false, true}) {
            SCOPED_TRACE(testing::Message() << "choose reason " << chooseReason << ", cancel call " << sendCancel);
            aborts.calls->clear();
            KavriSDK::shared().config().shouldChooseAbortReasonByUser = chooseReason;
            showHost();
            popups.showAbortPopup(sendCancel);
            runUntilIdle();
            auto popup = std::dynamic_pointer_cast<PopupViewController>(presentedOnHost());
            ASSERT_TRUE(popup);
            tapOutlet(popup, "PopupViewController.buttonLeft");
            if (!chooseReason) {
                EXPECT_FALSE(presentedOnHost());
                ASSERT_EQ(aborts.calls->size(), 1u);
                EXPECT_FALSE(aborts.calls->front().reason);
                EXPECT_EQ(aborts.calls->front().needSendAPICancel, sendCancel);
                continue;
            }
            // The reason popup replaces the abort popup on the screen below; its choice aborts.
            auto reasons = std::dynamic_pointer_cast<AbortReasonPopupViewController>(presentedOnHost());
            ASSERT_TRUE(reasons);
            EXPECT_EQ(reasons->modalPresentationStyle, ModalPresentationStyle::overCurrentContext);
            EXPECT_TRUE(aborts.calls->empty());
            platform::UiTestDriver::tapRow(reasons->tableView.lock(), {0, 2});
            tapOutlet(reasons, "AbortReasonPopupViewController.submitAndAbortIdentButton");
            tapOutlet(reasons, "AbortReasonPopupViewController.finishButton");
            ASSERT_EQ(aborts.calls->size(), 1u);
            ASSERT_TRUE(aborts.calls->front().reason);
            EXPECT_EQ(aborts.calls->front().reason->title, "I have privacy concerns");
            EXPECT_EQ(aborts.calls->front().needSendAPICancel, sendCancel);
            EXPECT_FALSE(presentedOnHost());
        }
    }
}

/// Counts the session states the broker tells.
class SessionStateCount : public SessionStateObserver {
public:
    void update(const SessionState&) override { ++told; }
    int told = 0;
};

/// The router of the screens' close controls, showing the real abort popup.
class PopupsRouter : public test::RouterDouble {
public:
    explicit PopupsRouter(KavriRouterPopups& popups) : popups_(popups) {}
    void showAbortPopup(bool enableSendAPICancel) override { popups_.showAbortPopup(enableSendAPICancel); }

private:
    KavriRouterPopups& popups_;
};

TEST_F(RouterPopupsTest, TheCloseTapAndNoContinueChangeNeitherTheSessionStateNorTheScreenBelow) {
    auto router = std::make_shared<PopupsRouter>(popups);
    KavriUIRouterProtocol::sharedInstance() = router;
    auto& broker = KavriServiceBroker::shared();
    auto count = std::make_shared<SessionStateCount>();
    broker.addObserver(count);
    const SessionState before = broker.lastState();
    // The identification screen's close control over the screen below.
    auto overlay = std::make_shared<KavriAbortOverlay>();
    host->view()->addSubview(overlay->createView(host->view()->bounds()));
    overlay->onShow(nullptr);
    runUntilIdle();
    const auto screenBelow = [&] { return platform::Renderer::render(*host->view(), 1)->pngData(); };
    const auto shown = screenBelow();

    std::shared_ptr<platform::View> close = overlay->lottieCloseButton();
    if (!close) close = overlay->iconImage.lock();
    ASSERT_TRUE(close);
    ASSERT_TRUE(platform::UiTestDriver::tap(close));
    advanceSeconds(1);
    auto popup = std::dynamic_pointer_cast<PopupViewController>(presentedOnHost());
    ASSERT_TRUE(popup) << "the close control asks first";
    EXPECT_EQ(broker.lastState(), before);
    EXPECT_EQ(count->told, 0);
    EXPECT_EQ(screenBelow(), shown) << "the screen below changed with the tap";

    tapOutlet(popup, "PopupViewController.buttonRight");  // "No, continue"
    advanceSeconds(1);
    EXPECT_FALSE(presentedOnHost());
    EXPECT_TRUE(aborts.calls->empty());
    EXPECT_EQ(broker.lastState(), before);
    EXPECT_EQ(count->told, 0);
    EXPECT_EQ(screenBelow(), shown) << "declining changed the screen below";
    broker.removeObserver(count);
    test::RouterDouble::uninstall();
}

TEST_F(RouterPopupsTest, SessionTimeoutOkEndsTheSessionWithoutReasonOrCancelCall) {
    popups.showSessionTimeoutPopup();
    runUntilIdle();
    auto popup = presentedOnHost();
    ASSERT_TRUE(popup);
    tapOutlet(popup, "SessionTimeoutViewController.okButton");
    EXPECT_FALSE(presentedOnHost());
    ASSERT_EQ(aborts.calls->size(), 1u);
    EXPECT_FALSE(aborts.calls->front().reason);
    EXPECT_FALSE(aborts.calls->front().needSendAPICancel);
}

TEST_F(RouterPopupsTest, ReturnAfterTheSystemSleptPastTheTimeoutShowsTheTimeoutPopup) {
    KavriSessionFlowHooks::Slots hooks;
    hooks.showSessionTimeoutPopup = [this] { popups.showSessionTimeoutPopup(); };
    hooks.sessionTimeout = [] { return int64_t{30}; };
    KavriSessionFlowHooks::install(std::move(hooks));
    auto broker = KavriServiceBroker::make(KavriNotificationCenter::shared());
    KavriBackgroundService background(nullptr, *broker);
    background.enable();
    auto post = [this](const platform::NotificationName& name) {
        platform::NotificationCenter::defaultCenter().post(name);
        runUntilIdle();
    };
    post(platform::Application::didEnterBackgroundNotification);
    // A second awake, then an hour asleep: the monotonic clock saw one second of it.
    advance(platform::seconds(1));
    clock->sleepSystem(std::chrono::hours(1));
    post(platform::Application::didBecomeActiveNotification);
    EXPECT_TRUE(std::dynamic_pointer_cast<SessionTimeoutViewController>(presentedOnHost()));
    background.disable();
    KavriSessionFlowHooks::install({});
}

}  // namespace
}  // namespace kavri
