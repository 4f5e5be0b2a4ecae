/*
 * Tests for the abort, camera-settings and session-timeout popups, presented over the host screen
 * of the popup fixture. They check how buttons get their shared height and corner radius, which
 * texts appear when no server texts are imported, and when the handlers run relative to the
 * dismissal. They also check which abort calls reach `aborts.action()` and which analytics events
 * come out. Each case dismisses its popup and runs until idle before the next one presents, and
 * TearDown resets the style so a server corner radius set in one test doesn't carry into the next.
 */
#include <gtest/gtest.h>

#include "PopupFixture.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/popup/AbortPopupBuilder.hpp"
#include "screens/popup/CameraSettingPopupBuilder.hpp"
#include "screens/popup/SessionTimeoutViewController.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {
namespace {

using platform::UiTestDriver;

class PopupControllersTest : public test::PopupTest {
protected:
    void TearDown() override {
        KavriStyle::reset();
        PopupTest::TearDown();
    }
    // Builds the abort popup with the recording abort action. `sendCancel` sets the flag that a
    // later test sees arrive with the left button's abort call.
    std::shared_ptr<PopupViewController> abortPopup(bool sendCancel = false) {
        auto builder = std::make_shared<AbortPopupBuilder>(aborts.action());
        builder->setEnableSendAPICancel(sendCancel);
        return builder->buildNormaAbortPopup();
    }
    // Stops the helper with a fatal failure if the button is missing or the tap is refused,
    // instead of silently tapping nothing.
    void tap(const std::shared_ptr<platform::View>& button) {
        ASSERT_TRUE(button);
        ASSERT_TRUE(UiTestDriver::tap(button));
    }
};

TEST_F(PopupControllersTest, ButtonsShareTheHeightOfTheTallerTitle) {
    const std::string longTitle =
        "Yes, cancel the identification now and go back to where I came from before I started it";
    struct Case {
        std::string left, right;
        bool taller;
    };
    // Short titles on both sides keep the least height of 45. A long title on either side must
    // raise the shared height.
    for (const Case& c :
         {Case{"Cancel", "Continue", false}, Case{longTitle, "No", true}, Case{"Yes", longTitle, true}}) {
        SCOPED_TRACE(c.left + " / " + c.right);
        KavriTextService::shared().importTexts(
            {{"kavri.platform.abort.abortButton", c.left}, {"kavri.platform.abort.cancelAbortButton", c.right}});
        auto popup = abortPopup();
        present(popup);
        popup->view()->layoutIfNeeded();
        auto left = popup->buttonLeft.lock();
        auto right = popup->buttonRight.lock();
        // The height comes from the layout constraint after `layoutIfNeeded`, and both buttons and
        // their container must match it.
        const double height = popup->heightOfButtonsConstraint.lock()->constant();
        if (c.taller) {
            EXPECT_GT(height, 45);
        } else {
            EXPECT_EQ(height, 45);
        }
        EXPECT_EQ(left->frame().height(), height);
        EXPECT_EQ(right->frame().height(), height);
        EXPECT_EQ(popup->buttonsView.lock()->frame().height(), height);
        EXPECT_EQ(left->frame().y(), right->frame().y()) << "side by side";
        popup->dismiss(false);
        runUntilIdle();
    }
}

TEST_F(PopupControllersTest, ButtonRadiusFollowsTheServerRadiusWithinHalfTheHeight) {
    struct Case {
        std::optional<double> server;
        double radius;
    };
    // Server radius cases: none gives 25, even though that is above half of 45; 100 is capped at
    // 22.5, half the 45-point height; -4 is raised to 0; 8 stays 8.
    for (const Case& c : {Case{std::nullopt, 25}, Case{100, 22.5}, Case{-4, 0}, Case{8, 8}}) {
        SCOPED_TRACE(c.server ? std::to_string(*c.server) : "none");
        KavriStyle::setCornerRadiusOfButton(c.server);
        // Short titles: the buttons keep the least height.
        KavriTextService::shared().importTexts({{"kavri.platform.camera.permision.setting.button.cancel", "Later"},
                                                {"kavri.platform.camera.permision.setting.button.open", "Settings"},
                                                {"kavri.platform.abort.abortButton", "Yes"},
                                                {"kavri.platform.abort.cancelAbortButton", "No"}});
        // The same radius rule is checked on the camera popup as well as the abort popup.
        auto camera = CameraSettingPopupBuilder().build();
        for (const std::shared_ptr<platform::ViewController>& popup :
             std::vector<std::shared_ptr<platform::ViewController>>{abortPopup(), camera}) {
            present(popup);
            // Takes the first ghost button as the left one and the first primary button as the
            // right one.
            auto* left = dynamic_cast<KavriGhostButton*>(
                UiTestDriver::findAll(*popup->view(), [](auto& v) { return dynamic_cast<const KavriGhostButton*>(&v); })
                    .at(0)
                    .get());
            auto* right = dynamic_cast<KavriPrimaryButton*>(
                UiTestDriver::findAll(*popup->view(),
                                      [](auto& v) { return dynamic_cast<const KavriPrimaryButton*>(&v); })
                    .at(0)
                    .get());
            ASSERT_TRUE(left && right);
            EXPECT_EQ(right->frame().height(), 45);
            // The filled button's radius is read from its layer, while the ghost button's comes
            // from its normal-state config.
            EXPECT_DOUBLE_EQ(right->layer()->cornerRadius, c.radius);
            EXPECT_DOUBLE_EQ(left->normalConfig().cornerRadius, c.radius);
            popup->dismiss(false);
            runUntilIdle();
        }
    }
}

TEST_F(PopupControllersTest, AbortPopupShowsKeysWithoutServerTextsAndTimesItsLife) {
    auto popup = abortPopup();
    present(popup);
    // With no imported texts, the popup shows each key in underscore form.
    EXPECT_EQ(popup->titleLabel.lock()->text(), "kavri_platform_abort_message");
    EXPECT_EQ(popup->buttonLeft.lock()->currentTitle(), "kavri_platform_abort_abortButton");
    EXPECT_EQ(popup->buttonRight.lock()->currentTitle(), "kavri_platform_abort_cancelAbortButton");
    // The host stays on screen under the popup, so the popup covers it rather than replacing it.
    EXPECT_TRUE(host->isOnScreen()) << "the screen below stays seen";

    tap(popup->buttonRight.lock());
    runUntilIdle();
    EXPECT_FALSE(host->presentedViewController());
    // The right button dismisses without calling abort. Events still record the popup being shown,
    // the "no" choice and the screen view.
    EXPECT_TRUE(aborts.calls->empty()) << "the right button only closes";
    EXPECT_EQ(events(), (std::vector<std::string>{"Abort_popup shown", "Abort_popup no", "TS_Abort_popup"}));
}

TEST_F(PopupControllersTest, AbortPopupLeftButtonRunsItsHandlerOnceThePopupHasGone) {
    // The cancel event for the broker's next state may be empty. In that case no cancel event is
    // expected at all.
    const auto cancelEvent = KavriTelvane::cancelEventName(KavriServiceBroker::shared().nextState());
    struct Case {
        std::string name;
        bool titleChanged;
    };
    for (const Case& c : {Case{"same title", false}, Case{"title changed since", true}}) {
        SCOPED_TRACE(c.name);
        // Fresh analytics and a text reset, so each case sees only its own events and the built-in
        // abort message.
        analytics = std::make_unique<test::AnalyticsCapture>();
        KavriTextService::shared().reset();
        // Built directly rather than through the builder, so the test's own handler replaces the
        // abort action.
        auto popup = std::make_shared<PopupViewController>();
        popup->setTitles(KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_abort_message), "Yes",
                         "No");
        std::optional<bool> goneWhenRun;
        popup->actionButtonClickHandler = [&] { goneWhenRun = host->presentedViewController() == nullptr; };
        // Changes the abort message after the title was set, so the shown title no longer matches
        // the current message text.
        if (c.titleChanged) KavriTextService::shared().importTexts({{"kavri.platform.abort.message", "Stop now?"}});
        present(popup);
        tap(popup->buttonLeft.lock());
        // Right after the tap the handler has not run. It runs only once the dismissal has
        // completed.
        EXPECT_FALSE(goneWhenRun) << "not before the dismissal";
        runUntilIdle();
        EXPECT_EQ(goneWhenRun, true);
        std::vector<std::string> expected{"Abort_popup shown", "Abort_popup yes cancel"};
        // The cancel event is expected only when the popup's title still matches the abort message
        // and the event name is not empty.
        if (!c.titleChanged && !cancelEvent.empty()) expected.push_back(cancelEvent);
        expected.push_back("TS_Abort_popup");
        EXPECT_EQ(events(), expected);
    }
}

// Without a handler of its own, the builder's left button calls the abort action exactly once,
// with no reason and with the flag given to the builder.
TEST_F(PopupControllersTest, AbortBuilderWithoutHandlerAbortsWithTheCallersFlag) {
    for (bool flag : {false, true}) {
        aborts.calls->clear();
        auto popup = abortPopup(flag);
        present(popup);
        tap(popup->buttonLeft.lock());
        runUntilIdle();
        ASSERT_EQ(aborts.calls->size(), 1u);
        EXPECT_FALSE(aborts.calls->front().reason);
        EXPECT_EQ(aborts.calls->front().needSendAPICancel, flag);
    }
}

TEST_F(PopupControllersTest, CameraPopupNamesTheHostAndOpensTheSettings) {
    struct Case {
        nlohmann::json info;
        std::string titleText;
        std::string title;
    };
    // Host-name cases: a string CFBundleName wins over the display name. The display name is used
    // when CFBundleName is missing or is not a string (42). An empty info gives an empty name,
    // every {0} is replaced, and a title without {0} stays as it is.
    const Case cases[] = {
        {{{"CFBundleName", "Bank"}, {"CFBundleDisplayName", "My Bank"}},
         "Allow {0} to use the camera",
         "Allow Bank to use the camera"},
        {{{"CFBundleDisplayName", "My Bank"}}, "Allow {0} to use the camera", "Allow My Bank to use the camera"},
        {{{"CFBundleName", 42}, {"CFBundleDisplayName", "My Bank"}}, "{0}", "My Bank"},
        {nlohmann::json::object(), "Allow {0} to use the camera", "Allow  to use the camera"},
        {{{"CFBundleName", "Bank"}}, "{0}: {0}", "Bank: Bank"},
        {{{"CFBundleName", "Bank"}}, "Camera needed", "Camera needed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        useHostInfo(c.info);
        KavriTextService::shared().importTexts({{"kavri.platform.camera.permision.setting.title", c.titleText}});
        auto popup = CameraSettingPopupBuilder().build();
        present(popup);
        EXPECT_EQ(popup->titleLabel.lock()->text(), c.title);
        popup->dismiss(false);
        runUntilIdle();
    }

    auto popup = CameraSettingPopupBuilder().build();
    // Presented over the current context, so the host stays beneath it.
    EXPECT_EQ(popup->modalPresentationStyle, platform::ModalPresentationStyle::overCurrentContext);
    present(popup);
    EXPECT_EQ(popup->messageLabel.lock()->text(), "kavri_platform_camera_permision_setting_message");
    // The left button only closes.
    tap(popup->buttonLeft.lock());
    runUntilIdle();
    EXPECT_FALSE(host->presentedViewController());
    EXPECT_TRUE(platform::Application::shared().openedURLs().empty());

    // The right button opens the settings while its dismissal is still under way.
    popup = CameraSettingPopupBuilder().build();
    present(popup);
    tap(popup->buttonRight.lock());
    // Settings are opened while the popup is still presented, before its dismissal finishes.
    EXPECT_EQ(host->presentedViewController(), popup);
    EXPECT_EQ(platform::Application::shared().openedURLs(),
              (std::vector<std::string>{platform::Application::openSettingsURLString}));
    runUntilIdle();
    EXPECT_FALSE(host->presentedViewController());
    EXPECT_TRUE(aborts.calls->empty()) << "the session goes on";
    // Neither the camera popup nor its buttons record analytics events.
    EXPECT_TRUE(events().empty()) << "the camera popup records nothing";
}

TEST_F(PopupControllersTest, SessionTimeoutShowsItsBuiltInTextsSizedForTheScreen) {
    struct Case {
        platform::DeviceProfile profile;
        double fontSize;
    };
    // The small profile gets a slightly smaller title font, 20.01, while medium and tall both get
    // 22.
    for (const Case& c : {Case{platform::DeviceProfile::small(), 20.01}, Case{platform::DeviceProfile::medium(), 22},
                          Case{platform::DeviceProfile::tall(), 22}}) {
        SCOPED_TRACE(c.profile.name);
        // The profile is set before the host is shown, so the host and popup are laid out at that
        // screen size.
        useProfile(c.profile);
        showHost();
        auto popup = std::make_shared<SessionTimeoutViewController>(aborts.action());
        present(popup);
        auto title = popup->titleLabel.lock();
        // A fresh text service, not the shared one, gives the built-in default text, which must
        // differ from the underscore key form.
        EXPECT_EQ(title->text(),
                  KavriTextService().text(KavriTextService::Keys::kavri_platform_session_timeout_message));
        EXPECT_NE(title->text(), "kavri_platform_session_timeout_message");
        EXPECT_DOUBLE_EQ(title->font().pointSize, c.fontSize);
        EXPECT_EQ(popup->okButton.lock()->currentTitle(),
                  KavriTextService().text(KavriTextService::Keys::kavri_platform_session_timeout_button));
        EXPECT_EQ(popup->containerView.lock()->layer()->cornerRadius, 10);
    }
}

}  // namespace
}  // namespace kavri
