/*
 * Drives KavriConsentViewController on screen through the FlowScreenTest fixture, with a fake
 * reachability flags provider, the fixture's router counters and analytics capture. Taps go
 * through UiTestDriver, which returns false for a disabled control. The tests check that the
 * proceed button is enabled only when the box is ticked and the network is available, that agree,
 * decline and close reach the right hooks, and which analytics events are recorded. They also
 * check that link taps open only http and https addresses, and that texts and layout constants
 * follow the device profile. The fixture replaces the proceedAfterConsent and abortProcess hooks,
 * so calls are counted and recorded and the flow never actually moves on.
 */
#include "screens/consent/KavriConsentViewController.hpp"

#include <gtest/gtest.h>

#include "FlowScreenFixture.hpp"
#include "basics/KavriReachability.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/UiTestDriver.hpp"

namespace kavri {
namespace {

namespace Flag = platform::ReachabilityFlag;
using platform::UiTestDriver;

// One recorded abortProcess call: the optional reason and whether the server cancel was requested.
struct AbortCall {
    std::optional<ReasonItem> reason;
    bool needSendAPICancel;
};

class ConsentScreenTest : public test::FlowScreenTest {
protected:
    void SetUp() override {
        FlowScreenTest::SetUp();
        // Installs the fake provider before any KavriReachability is built, so that any monitor
        // reads flags the test controls.
        platform::ReachabilityFlagsProvider::setCurrent(flags);
        screen->proceedAfterConsent = [this] { ++proceeds; };
        screen->abortProcess = [this](const std::optional<ReasonItem>& reason, bool needSendAPICancel) {
            aborts.push_back({reason, needSendAPICancel});
        };
    }
    void TearDown() override {
        // Clears the process-wide monitor and provider, so a test that never calls startMonitor
        // runs with no monitor at all, as WithoutAMonitorTheNetworkCountsAsAvailable needs.
        KavriNetwork::reachability() = nullptr;
        platform::ReachabilityFlagsProvider::setCurrent(nullptr);
        FlowScreenTest::TearDown();
    }
    /// A running monitor of a reachable host, as the framework's start makes it.
    void startMonitor() {
        // Flags are set before the monitor starts so its first reading is reachable. runUntilIdle
        // then lets the work queued by start finish.
        flags->setFlags("host.test", Flag::reachable);
        KavriNetwork::reachability() = std::make_shared<KavriReachability>("host.test");
        KavriNetwork::reachability()->start();
        runUntilIdle();
    }
    void setNetwork(bool reachable) {
        // Sets the flags and then fires the change, which is what the screen reacts to. Setting
        // flags alone, as ProceedAfterAnUnannouncedLossShowsThePopupAndStays does, leaves the
        // screen unaware until it checks for itself.
        flags->setFlags("host.test", reachable ? Flag::reachable : 0);
        flags->fireChange("host.test");
        runUntilIdle();
    }
    std::shared_ptr<KavriPrimaryButton> proceed() const { return screen->proceedButton.lock(); }
    /// The check box a person sees: the animated one when its animation is configured.
    std::shared_ptr<platform::View> tickBox() const {
        // When the animated box is configured, the plain check box is hidden (see
        // TheAnimatedCheckBox test), so taps go to the animated one.
        if (screen->lottieCheckbox()) return screen->lottieCheckbox();
        return screen->checkBox.lock();
    }

    std::shared_ptr<platform::FakeReachabilityFlagsProvider> flags =
        std::make_shared<platform::FakeReachabilityFlagsProvider>();
    std::shared_ptr<KavriConsentViewController> screen = std::make_shared<KavriConsentViewController>();
    int proceeds = 0;
    std::vector<AbortCall> aborts;
};

TEST_F(ConsentScreenTest, ProceedIsEnabledExactlyWhenTickedAndTheNetworkIsAvailable) {
    startMonitor();
    show(screen);
    ASSERT_TRUE(proceed());
    EXPECT_FALSE(proceed()->isEnabled()) << "nothing is ticked on first display";

    ASSERT_TRUE(UiTestDriver::tap(tickBox()));
    EXPECT_TRUE(screen->presenter()->isChecked());
    EXPECT_TRUE(proceed()->isEnabled());

    // Losing the network shows one no-connection popup and disables proceed, but keeps the tick.
    setNetwork(false);
    EXPECT_EQ(router->noConnectionPopups, 1);
    EXPECT_FALSE(proceed()->isEnabled());
    EXPECT_TRUE(screen->presenter()->isChecked()) << "the tick stays";

    // Coming back shows no second popup (the count stays 1) and re-enables proceed from the kept
    // tick.
    setNetwork(true);
    EXPECT_EQ(router->noConnectionPopups, 1);
    EXPECT_TRUE(proceed()->isEnabled()) << "enabled again without ticking again";

    // Unticking disables proceed again, and a tap on the disabled button is refused without
    // calling the hook.
    ASSERT_TRUE(UiTestDriver::tap(tickBox()));
    EXPECT_FALSE(proceed()->isEnabled());
    EXPECT_FALSE(UiTestDriver::tap(proceed())) << "a disabled button takes no tap";
    EXPECT_EQ(proceeds, 0);
}

TEST_F(ConsentScreenTest, WithoutAMonitorTheNetworkCountsAsAvailable) {
    show(screen);
    // A reachability notification with no monitor shows no popup, because no monitor counts as an
    // available network.
    platform::NotificationCenter::defaultCenter().post(Notifications::reachabilityFlagsChanged);
    EXPECT_EQ(router->noConnectionPopups, 0);
    ASSERT_TRUE(UiTestDriver::tap(tickBox()));
    EXPECT_TRUE(proceed()->isEnabled());
    ASSERT_TRUE(UiTestDriver::tap(proceed()));
    EXPECT_EQ(proceeds, 1);
    // Events are recorded in tap order: the screen shown, the box tapped, then continue.
    EXPECT_EQ(analytics->events(),
              (std::vector<std::string>{"TnC Screen shown", "TnC approval checkbox clicked", "TnC_Continue Button"}));
}

TEST_F(ConsentScreenTest, ProceedAfterAnUnannouncedLossShowsThePopupAndStays) {
    startMonitor();
    show(screen);
    ASSERT_TRUE(UiTestDriver::tap(tickBox()));
    // The flags change without fireChange, so only the screen's own check on the proceed tap can
    // notice the loss.
    flags->setFlags("host.test", 0);  // lost, not yet reported
    ASSERT_TRUE(UiTestDriver::tap(proceed()));
    EXPECT_EQ(router->noConnectionPopups, 1);
    EXPECT_FALSE(proceed()->isEnabled());
    EXPECT_EQ(proceeds, 0);
}

TEST_F(ConsentScreenTest, ReachabilityIsFollowedOnlyWhileOnScreen) {
    startMonitor();
    show(screen);
    // Simulates leaving the screen: after the disappearance ends, the screen no longer follows
    // reachability, so the later loss shows no popup.
    screen->beginAppearance(false, false);
    screen->endAppearance(false, false);
    setNetwork(false);
    EXPECT_EQ(router->noConnectionPopups, 0);
    const auto events = analytics->eventsWithSegmentation();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().first, "TS_TnC Screen") << "the timed event ends on disappearance";
}

TEST_F(ConsentScreenTest, DeclineAbortsAtOnceAndCloseAsksFirstBothWithTheServerCancel) {
    show(screen);
    // Decline aborts at once with no reason and with the server cancel, and shows no abort popup.
    ASSERT_TRUE(UiTestDriver::tap(screen->cancelButton.lock()));
    ASSERT_EQ(aborts.size(), 1u);
    EXPECT_FALSE(aborts[0].reason);
    EXPECT_TRUE(aborts[0].needSendAPICancel);
    EXPECT_TRUE(router->abortPopups.empty());

    // The configured close animation lies over the cross; a tap there reaches it.
    ASSERT_TRUE(screen->lottieCloseButton());
    EXPECT_EQ(screen->lottieCloseButton()->accessibilityLabel, "kavri_platform_label_close");
    // Tapping the plain close button's place reaches the close animation laid over it. Close
    // records one abort popup with the value true and does not abort yet, so aborts stays at the
    // one from decline.
    ASSERT_TRUE(UiTestDriver::tap(screen->closeButton.lock()));
    EXPECT_EQ(router->abortPopups, std::vector<bool>{true});
    EXPECT_EQ(aborts.size(), 1u);
    EXPECT_EQ(analytics->events(),
              (std::vector<std::string>{"TnC Screen shown", "I do not agree Button", "TnC_Cancel Button"}));
}

TEST_F(ConsentScreenTest, TheAnimatedCheckBoxCarriesTheStateInItsLabelAndRecordsEachTap) {
    show(screen);
    auto box = screen->lottieCheckbox();
    ASSERT_TRUE(box) << "the built-in check-box animation is configured";
    EXPECT_TRUE(screen->checkBox.lock()->isHidden());
    ASSERT_TRUE(box->animation());
    EXPECT_EQ(box->accessibilityLabel, "kavri_platform_label_checkbox_unchecked");
    // The scripted user finds it as a person with a screen reader would.
    ASSERT_EQ(UiTestDriver::findByLabel(*window, "kavri_platform_label_checkbox_unchecked"), box);

    // Each tap flips isOn and switches the accessibility label between the unchecked and checked
    // keys, and the presenter follows.
    ASSERT_TRUE(UiTestDriver::tap(box));
    EXPECT_TRUE(box->isOn());
    EXPECT_EQ(box->accessibilityLabel, "kavri_platform_label_checkbox_checked");
    ASSERT_TRUE(UiTestDriver::tap(box));
    EXPECT_FALSE(box->isOn());
    EXPECT_FALSE(screen->presenter()->isChecked());
    EXPECT_EQ(box->accessibilityLabel, "kavri_platform_label_checkbox_unchecked");
    EXPECT_EQ(analytics->events(), (std::vector<std::string>{"TnC Screen shown", "TnC approval checkbox clicked",
                                                             "TnC approval checkbox clicked"}));
}

// A person clicking fast on one control: the box ticked seven times 50 ms apart takes every
// click; Agree clicked ten times hands the flow on once.
TEST_F(ConsentScreenTest, FastClicksOnOneControlEachCountAndAgreeHandsOnOnce) {
    // Wrapped in a navigation controller so that agree can push a real next screen and the test
    // can check which screen ends on top.
    auto navigation = platform::NavigationController::make(screen);
    show(navigation);
    runUntilIdle();
    auto box = tickBox();
    // Seven taps 50 ms apart: odd clicks tick and even clicks untick, so click 7 leaves it ticked,
    // and every tap must be taken.
    for (int click = 1; click <= 7; ++click) {
        SCOPED_TRACE(click);
        EXPECT_TRUE(UiTestDriver::tap(box));
        EXPECT_EQ(screen->presenter()->isChecked(), click % 2 == 1);
        advanceSeconds(0.05);
    }
    EXPECT_TRUE(screen->presenter()->isChecked());

    auto next = std::make_shared<platform::ViewController>();
    int nextTaps = 0;
    auto nextButton = std::make_shared<platform::Button>(platform::Rect(20, 100, 100, 44));
    nextButton->addTarget(
        this, [&](platform::Control&) { ++nextTaps; }, platform::touchUpInside);
    next->view()->addSubview(nextButton);
    // Replaces the fixture's hook so the first agree pushes next; further taps at agree's place,
    // during and after the push, must not call the hook again.
    screen->proceedAfterConsent = [&] {
        ++proceeds;
        navigation->pushViewController(next, true);
    };
    // Agree's frame in window coordinates, so tapAt goes through hit-testing as a real touch
    // would, even once the pushed screen covers that place.
    const auto agree = proceed()->convertRect(proceed()->bounds(), window.get());
    for (int click = 1; click <= 10; ++click) {
        UiTestDriver::tapAt(*window, {agree.midX(), agree.midY()});
        advanceSeconds(0.05);
    }
    EXPECT_EQ(proceeds, 1);
    EXPECT_EQ(navigation->topViewController(), next);
    // Fast agreeing must not leave the pushed screen unable to take taps.
    EXPECT_TRUE(UiTestDriver::tap(nextButton)) << "the next screen, in place, takes clicks";
    EXPECT_EQ(nextTaps, 1);
}

TEST_F(ConsentScreenTest, LinkTapsAreRecordedByDocumentAndOnlyWebAddressesOpen) {
    struct Case {
        const char* name;
        std::string privacyURL;
        std::string termsURL;
        size_t tapped;
        std::vector<std::string> events;
        bool opens;
    };
    // Each case sets both addresses, taps one link, and expects its analytics events and whether
    // Application opened the address. In the third case the terms address starts with the privacy
    // address, and a terms tap records both events.
    const Case cases[] = {
        {"privacy policy", "https://bank.test/privacy", "https://bank.test/terms", 0, {"Privacy Policy link"}, true},
        {"terms", "https://bank.test/privacy", "https://bank.test/terms", 1, {"Terms and Conditions Link"}, true},
        {"terms that contain the privacy address",
         "https://bank.test/legal",
         "https://bank.test/legal#terms",
         1,
         {"Privacy Policy link", "Terms and Conditions Link"},
         true},
        {"plain http", "http://bank.test/privacy", "https://bank.test/terms", 0, {"Privacy Policy link"}, true},
        {"another scheme", "javascript:alert(1)", "https://bank.test/terms", 0, {"Privacy Policy link"}, false},
        {"a host deep link", "https://bank.test/privacy", "bankapp://terms", 1, {"Terms and Conditions Link"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the record of opened URLs so each case sees only its own open.
        platform::Application::shared().reset();
        KavriTextService::shared().importTexts({{"kavri.platform.consent.v2.privacyPolicy", "Privacy Policy"},
                                                {"kavri.platform.consent.privacyPolicy.link", c.privacyURL},
                                                {"kavri.platform.consent.v2.terms", "Terms"},
                                                {"kavri.platform.consent.terms.link", c.termsURL}});
        auto consent = std::make_shared<KavriConsentViewController>();
        show(consent);
        auto links = consent->textView.lock();
        ASSERT_TRUE(links);
        // Each link name is followed by two newlines.
        EXPECT_EQ(links->text(), "Privacy Policy\n\nTerms\n\n");
        // Created after show, so the "TnC Screen shown" event is not in it and only the link tap's
        // events are.
        test::AnalyticsCapture taps;
        // A character offset inside the tapped link: 3 falls in "Privacy Policy". "Privacy
        // Policy\n\n" is 16 characters, so 17 is the second character of "Terms".
        const size_t offset = c.tapped == 0 ? 3 : std::string("Privacy Policy\n\n").size() + 1;
        ASSERT_TRUE(links->interactWithLink(offset));
        EXPECT_EQ(taps.events(), c.events);
        const auto expectedURL = c.tapped == 0 ? c.privacyURL : c.termsURL;
        EXPECT_EQ(platform::Application::shared().openedURLs(),
                  c.opens ? std::vector<std::string>{expectedURL} : std::vector<std::string>{});
    }
}

TEST_F(ConsentScreenTest, TextsAndSizesFollowTheScreenClass) {
    struct Case {
        platform::DeviceProfile profile;
        double titleSize;
        double checkboxTop;
        double textViewTop;
    };
    for (const auto& c :
         {Case{platform::DeviceProfile::small(), 22, 50, 30}, Case{platform::DeviceProfile::medium(), 24, 70, 50}}) {
        SCOPED_TRACE(c.profile.name);
        useProfile(c.profile);
        auto consent = std::make_shared<KavriConsentViewController>();
        show(consent);
        // No texts are imported in this test, so the labels show their underscored keys.
        EXPECT_EQ(consent->titleLabel.lock()->text(), "kavri_platform_consent_v2_header");
        EXPECT_DOUBLE_EQ(consent->titleLabel.lock()->font().pointSize, c.titleSize);
        EXPECT_DOUBLE_EQ(consent->checkboxTopConstraint.lock()->constant(), c.checkboxTop);
        EXPECT_DOUBLE_EQ(consent->textViewTopConstraint.lock()->constant(), c.textViewTop);
        EXPECT_EQ(consent->proceedButton.lock()->currentTitle(), "kavri_platform_consent_v2_proceedButton");
        EXPECT_EQ(consent->cancelButton.lock()->currentTitle(), "kavri_platform_consent_v2_cancel");
        EXPECT_TRUE(consent->prefersStatusBarHidden());
    }
}

}  // namespace
}  // namespace kavri
