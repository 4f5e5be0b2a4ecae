#include <gtest/gtest.h>

#include <algorithm>

#include "ManualClockFixture.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Nib.hpp"
#include "platform/ui/TextField.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "platform/ui/Window.hpp"

namespace kavri::platform {
namespace {

using Log = std::vector<std::string>;

class Recording : public ViewController {
public:
    Recording(std::string name, Log& log, std::string nib = {})
        : ViewController(std::move(nib)), name_(std::move(name)), log_(log) {}
    void viewDidLoad() override { log_.push_back(name_ + ".didLoad"); }
    void viewWillAppear(bool) override { log_.push_back(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + ".didDisappear"); }

private:
    std::string name_;
    Log& log_;
};

class ControllerTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        Application::shared().reset();
        window = Window::make();
        a = std::make_shared<Recording>("A", log);
        nav = NavigationController::make(a);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        log.clear();
    }
    void TearDown() override {
        advanceSeconds(1);
        ManualClockTest::TearDown();
    }
    std::shared_ptr<Recording> make(const std::string& name) { return std::make_shared<Recording>(name, log); }

    Log log;
    std::shared_ptr<Window> window;
    std::shared_ptr<Recording> a;
    std::shared_ptr<NavigationController> nav;
};

TEST_F(ControllerTest, PushAndPopOrderTheAppearanceCalls) {
    auto b = make("B");
    nav->pushViewController(b, true);
    EXPECT_EQ(log, (Log{"B.didLoad", "A.willDisappear", "B.willAppear"}));
    EXPECT_EQ(b->navigationController(), nav.get());
    EXPECT_EQ(nav->topViewController(), b);
    advanceSeconds(ViewController::kTransitionDuration);
    EXPECT_EQ(log, (Log{"B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
    EXPECT_FALSE(a->view()->window());
    EXPECT_EQ(b->view()->window(), window.get());

    log.clear();
    EXPECT_EQ(nav->popViewController(false), b);
    EXPECT_EQ(log, (Log{"B.willDisappear", "A.willAppear"}));
    runUntilIdle();
    EXPECT_EQ(log, (Log{"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(nav->popViewController(false), nullptr) << "the root stays";

    log.clear();
    auto c = make("C");
    nav->setViewControllers({c}, false);
    runUntilIdle();
    EXPECT_EQ(log, (Log{"C.didLoad", "A.willDisappear", "C.willAppear", "A.didDisappear", "C.didAppear"}));
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{c}));
    EXPECT_EQ(a->parent(), nullptr);
}

TEST_F(ControllerTest, PresentAndDismissOrderAndTheChainOfPresentedControllers) {
    auto popup = make("P");
    popup->modalPresentationStyle = ModalPresentationStyle::fullScreen;
    bool presented = false;
    a->present(popup, true, [&] {
        presented = true;
        log.push_back("present.completion");
    });
    EXPECT_EQ(nav->presentedViewController(), popup) << "a child presents from its container";
    EXPECT_EQ(popup->presentingViewController(), nav);
    EXPECT_EQ(log, (Log{"P.didLoad", "P.willAppear", "A.willDisappear"}));
    advanceSeconds(0.3);
    EXPECT_FALSE(presented);
    advanceSeconds(0.05);
    EXPECT_EQ(log, (Log{"P.didLoad", "P.willAppear", "A.willDisappear", "P.didAppear", "A.didDisappear",
                        "present.completion"}));

    // Over the current context the screen below stays and appears on.
    log.clear();
    auto over = make("O");
    over->modalPresentationStyle = ModalPresentationStyle::overCurrentContext;
    popup->present(over, false);
    runUntilIdle();
    EXPECT_EQ(log, (Log{"O.didLoad", "O.willAppear", "O.didAppear"}));
    EXPECT_EQ(popup->presentedViewController(), over);

    // A second presentation from a controller that presents already is ignored.
    bool ignoredRan = false;
    popup->present(make("X"), false, [&] { ignoredRan = true; });
    runUntilIdle();
    EXPECT_FALSE(ignoredRan);

    // Dismissing from the bottom takes the whole chain away, top first.
    log.clear();
    bool dismissed = false;
    nav->dismiss(true, [&] {
        dismissed = true;
        log.push_back("dismiss.completion");
    });
    EXPECT_EQ(log, (Log{"O.willDisappear", "P.willDisappear", "A.willAppear"}));
    advanceSeconds(ViewController::kTransitionDuration);
    EXPECT_EQ(log, (Log{"O.willDisappear", "P.willDisappear", "A.willAppear", "O.didDisappear", "P.didDisappear",
                        "A.didAppear", "dismiss.completion"}));
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(popup->presentingViewController(), nullptr);
    EXPECT_EQ(a->view()->window(), window.get());

    // With nothing presented the completion still runs, so a flow waiting on it goes on.
    bool ran = false;
    a->dismiss(false, [&] { ran = true; });
    runUntilIdle();
    EXPECT_TRUE(ran);
}

// Keys go to the screen in front: a field left under a popup or a covering screen ends its
// editing as the new screen comes in, so text typed then is no text input's (the host's keys),
// and none of it lands in the field the person no longer sees.
TEST_F(ControllerTest, APresentationOverAFocusedFieldEndsItsEditingAndTheKeysGoToTheNewScreen) {
    for (auto style : {ModalPresentationStyle::overCurrentContext, ModalPresentationStyle::overFullScreen,
                       ModalPresentationStyle::fullScreen}) {
        auto street = std::make_shared<TextField>(Rect(20, 100, 335, 40));
        a->view()->addSubview(street);
        int ended = 0;
        street->addTarget(
            nullptr, [&](Control&) { ++ended; }, editingDidEnd);
        ASSERT_TRUE(UiTestDriver::type(street, "Heide"));
        auto popup = make("P");
        popup->modalPresentationStyle = style;
        auto reason = std::make_shared<TextField>(Rect(20, 400, 335, 40));
        popup->view()->addSubview(reason);

        a->present(popup, true);
        EXPECT_FALSE(street->isFirstResponder()) << "as soon as the new screen starts coming in";
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(UiTestDriver::typeIntoFirstResponder(*window, "abc"));
        EXPECT_FALSE(UiTestDriver::deleteBackward(*window));
        advanceSeconds(1);
        ASSERT_TRUE(UiTestDriver::type(reason, "abc"));
        EXPECT_EQ(reason->text(), "abc");
        EXPECT_EQ(street->text(), "Heide");

        popup->dismiss(false);
        advanceSeconds(1);
        street->removeFromSuperview();
    }
}

TEST_F(ControllerTest, WorkWaitingForATransitionRunsOnceItHasEnded) {
    bool ran = false;
    a->whenTransitionEnds([&] { ran = true; });
    EXPECT_TRUE(ran) << "nothing under way: at once";

    auto popup = make("P");
    popup->modalPresentationStyle = ModalPresentationStyle::overCurrentContext;
    a->present(popup, true, [&] { log.push_back("present.completion"); });
    auto over = make("O");
    over->modalPresentationStyle = ModalPresentationStyle::overCurrentContext;
    // The controller coming in cannot present yet; the work that would waits, and the work
    // after it waits for the presentation that work starts.
    popup->whenTransitionEnds([&] {
        log.push_back("first");
        popup->present(over, true);
    });
    popup->whenTransitionEnds([&] { log.push_back("second"); });
    log.clear();
    advanceSeconds(ViewController::kTransitionDuration);
    EXPECT_EQ(log, (Log{"P.didAppear", "present.completion", "first", "O.didLoad", "O.willAppear"}));
    EXPECT_EQ(popup->presentedViewController(), over);
    log.clear();
    advanceSeconds(ViewController::kTransitionDuration);
    EXPECT_EQ(log, (Log{"O.didAppear", "second"}));

    // A dismissal holds the work of its presenter's context back likewise.
    log.clear();
    nav->dismiss(true);
    a->whenTransitionEnds([&] { log.push_back("after dismissal"); });
    EXPECT_EQ(std::count(log.begin(), log.end(), "after dismissal"), 0);
    advanceSeconds(ViewController::kTransitionDuration);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "after dismissal");
    EXPECT_FALSE(nav->presentedViewController());
}

// A dismissal asked for while a presentation is under way (an alert's OK tapped while the alert
// still comes in) waits for it and then takes place; its completion runs once the controller has
// gone, never while it still shows.
TEST_F(ControllerTest, ADismissalAskedDuringATransitionTakesPlaceOnceItHasEnded) {
    auto popup = make("P");
    popup->modalPresentationStyle = ModalPresentationStyle::overCurrentContext;
    nav->present(popup, true);
    bool completed = false;
    bool goneWhenCompleted = false;
    popup->dismiss(true, [&] {
        completed = true;
        goneWhenCompleted = !nav->presentedViewController() && !popup->view()->window();
    });
    runUntilIdle();
    EXPECT_FALSE(completed);
    advanceSeconds(ViewController::kTransitionDuration);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(popup->isBeingDismissed()) << "the dismissal starts as the presentation ends";
    advanceSeconds(ViewController::kTransitionDuration);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(goneWhenCompleted);
    EXPECT_FALSE(nav->presentedViewController());
}

// A popup asked for on the top-most controller while that controller is being dismissed (an
// alert whose OK was just tapped) goes up on the controller that stays once the dismissal has
// ended; on the leaving one it would lose its place in the chain and its view would stay over the
// screen below, where nothing could take it away again.
TEST_F(ControllerTest, APopupAskedOfAControllerBeingDismissedGoesOnTheControllerThatStays) {
    auto leaving = std::make_shared<AlertController>("", "No connection.");
    leaving->addAction({"OK", AlertActionStyle::defaultStyle, nullptr});
    nav->present(leaving, false);
    runUntilIdle();
    ASSERT_TRUE(leaving->performAction("OK"));
    ASSERT_TRUE(leaving->isBeingDismissed());
    ASSERT_EQ(Application::shared().topMostViewController(), leaving) << "top-most until the dismissal ends";

    auto popup = std::make_shared<AlertController>("", "No connection.");
    popup->addAction({"OK", AlertActionStyle::defaultStyle, nullptr});
    bool presented = false;
    Application::shared().topMostViewController()->present(popup, true, [&] { presented = true; });
    std::weak_ptr<ViewController> gone = leaving;
    leaving.reset();
    advanceSeconds(ViewController::kTransitionDuration);
    EXPECT_TRUE(gone.expired());
    advanceSeconds(ViewController::kTransitionDuration);
    EXPECT_TRUE(presented);
    EXPECT_EQ(nav->presentedViewController(), popup);
    EXPECT_EQ(popup->presentingViewController(), nav);
    EXPECT_EQ(Application::shared().topMostViewController(), popup);
    EXPECT_EQ(popup->view()->window(), window.get());

    // Its OK takes it away, and nothing of it stays in the window.
    ASSERT_TRUE(popup->performAction("OK"));
    advanceSeconds(ViewController::kTransitionDuration);
    EXPECT_EQ(Application::shared().topMostViewController(), nav);
    EXPECT_FALSE(popup->view()->window());
    ASSERT_EQ(window->subviews().size(), 1u) << "a view of it is left in the window";
    EXPECT_EQ(window->subviews().front(), nav->view());
}

// Work that waits on a controller being dismissed waits for that dismissal: run earlier, it would
// find the leaving controller still top-most.
TEST_F(ControllerTest, WorkWaitingOnAControllerBeingDismissedRunsOnceTheDismissalHasEnded) {
    auto popup = make("P");
    popup->modalPresentationStyle = ModalPresentationStyle::overCurrentContext;
    nav->present(popup, false);
    runUntilIdle();
    popup->dismiss(true);
    std::shared_ptr<ViewController> topWhenRun;
    popup->whenTransitionEnds([&] { topWhenRun = Application::shared().topMostViewController(); });
    EXPECT_FALSE(topWhenRun);
    advanceSeconds(ViewController::kTransitionDuration);
    EXPECT_EQ(topWhenRun.get(), nav.get());
}

// A controller on its way out takes no touch: a tap on its button during the dismissal's
// animation reaches the screen below instead; presented again, the button answers as before.
TEST_F(ControllerTest, AControllerBeingDismissedTakesNoTouch) {
    auto popup = make("P");
    popup->modalPresentationStyle = ModalPresentationStyle::fullScreen;
    auto button = std::make_shared<Button>(Rect(100, 300, 175, 50));
    int popupTaps = 0;
    button->addTarget(
        this, [&](Control&) { ++popupTaps; }, touchUpInside);
    popup->view()->addSubview(button);
    auto below = std::make_shared<Button>(Rect(100, 300, 175, 50));
    int belowTaps = 0;
    below->addTarget(
        this, [&](Control&) { ++belowTaps; }, touchUpInside);
    a->view()->addSubview(below);

    nav->present(popup, true);
    advanceSeconds(ViewController::kTransitionDuration);
    EXPECT_TRUE(UiTestDriver::tap(button));
    EXPECT_EQ(popupTaps, 1);
    EXPECT_FALSE(popup->isBeingDismissed());

    nav->dismiss(true);
    EXPECT_TRUE(popup->isBeingDismissed());
    for (double elapsed : {0.0, 0.1, 0.2}) {
        SCOPED_TRACE(elapsed);
        UiTestDriver::tap(button);
        EXPECT_EQ(popupTaps, 1) << "the screen on its way out answers no tap";
        advanceSeconds(0.1);
    }
    EXPECT_EQ(belowTaps, 3) << "the touch reaches the screen below";
    EXPECT_TRUE(button->isUserInteractionEnabled) << "the owner's switch is left alone";
    advanceSeconds(ViewController::kTransitionDuration);
    EXPECT_FALSE(popup->isBeingDismissed());

    nav->present(popup, false);
    runUntilIdle();
    EXPECT_TRUE(UiTestDriver::tap(button));
    EXPECT_EQ(popupTaps, 2);
}

// While an animated presentation, push or pop runs, a second tap (50 ms after the one that
// started it) lands on neither screen; once the new screen is in place, its button answers.
TEST_F(ControllerTest, ScreensTakeNoTouchWhileAPresentationPushOrPopRuns) {
    struct Screen {
        std::shared_ptr<Recording> controller;
        std::shared_ptr<Button> button;
        int taps = 0;
    };
    std::vector<std::shared_ptr<Screen>> screens;
    // Every screen has its button at the same place, as two screens' main buttons often are.
    auto screenWithButton = [&](std::shared_ptr<Recording> controller) {
        auto screen = screens.emplace_back(std::make_shared<Screen>());
        screen->controller = std::move(controller);
        screen->button = std::make_shared<Button>(Rect(20, 700, 335, 50));
        screen->button->addTarget(
            this, [screen = screen.get()](Control&) { ++screen->taps; }, touchUpInside);
        screen->controller->view()->addSubview(screen->button);
        return screen;
    };
    auto first = screenWithButton(a);
    const Point buttonCentre{187.5, 725};
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Screen>()> start;  // the transition; returns the screen it brings
    };
    std::vector<Case> cases = {
        {"push",
         [&] {
             auto next = screenWithButton(make("B"));
             nav->pushViewController(next->controller, true);
             return next;
         }},
        {"pop",
         [&] {
             nav->popViewController(true);
             return first;
         }},
        {"full-screen presentation",
         [&] {
             auto next = screenWithButton(make("P"));
             next->controller->modalPresentationStyle = ModalPresentationStyle::fullScreen;
             a->present(next->controller, true);
             return next;
         }},
        {"presentation over the current context",
         [&] {
             nav->dismiss(false);
             runUntilIdle();
             auto next = screenWithButton(make("O"));
             next->controller->modalPresentationStyle = ModalPresentationStyle::overCurrentContext;
             a->present(next->controller, true);
             return next;
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int firstTaps = first->taps;
        auto next = c.start();
        const int nextTaps = next->taps;
        advanceSeconds(0.05);
        EXPECT_FALSE(UiTestDriver::tapAt(*window, buttonCentre));
        EXPECT_TRUE(next->button->isInMotion());
        advanceSeconds(0.29);
        EXPECT_FALSE(UiTestDriver::tapAt(*window, buttonCentre));
        EXPECT_EQ(first->taps + next->taps, firstTaps + nextTaps) << "no screen answered during the transition";
        advanceSeconds(0.01);
        EXPECT_FALSE(next->button->isInMotion());
        EXPECT_TRUE(UiTestDriver::tapAt(*window, buttonCentre));
        EXPECT_EQ(next->taps, nextTaps + 1);
    }

    // Without animation there is nothing to wait for.
    nav->dismiss(false);
    runUntilIdle();
    auto unanimated = screenWithButton(make("U"));
    nav->pushViewController(unanimated->controller, false);
    EXPECT_TRUE(UiTestDriver::tapAt(*window, buttonCentre));
    EXPECT_EQ(unanimated->taps, 1);
}

TEST_F(ControllerTest, AlertActionDismissesThenRunsItsHandler) {
    auto alert = std::make_shared<AlertController>("Abort?", "The identification will be cancelled.");
    std::vector<std::string> events;
    alert->addAction({"Yes", AlertActionStyle::destructive, [&](const AlertAction&) {
                          events.push_back(nav->presentedViewController() ? "handler-while-shown" : "handler");
                      }});
    alert->addAction({"No", AlertActionStyle::cancel, nullptr});
    nav->present(alert, false);
    runUntilIdle();
    auto yes = UiTestDriver::findByLabel(*window, "Yes");
    ASSERT_NE(yes, nullptr);
    EXPECT_NE(UiTestDriver::findByText(*window, "Abort?"), nullptr);
    EXPECT_TRUE(UiTestDriver::tap(yes));
    advanceSeconds(ViewController::kTransitionDuration);
    EXPECT_EQ(events, (std::vector<std::string>{"handler"}));
    EXPECT_FALSE(alert->performAction("Maybe"));
}

// An alert takes one action per showing: a second tap while the first one's dismissal still waits
// for the alert's entry to end runs no second handler.
TEST_F(ControllerTest, AlertTakesOneActionPerShowing) {
    auto alert = std::make_shared<AlertController>("", "No connection.");
    int handled = 0;
    alert->addAction({"OK", AlertActionStyle::defaultStyle, [&](const AlertAction&) { ++handled; }});
    nav->present(alert, true);
    EXPECT_TRUE(alert->performAction("OK"));
    EXPECT_FALSE(alert->performAction("OK"));
    advanceSeconds(2 * ViewController::kTransitionDuration);
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(nav->presentedViewController());

    // Shown again, it answers again.
    nav->present(alert, false);
    runUntilIdle();
    EXPECT_TRUE(alert->performAction("OK"));
    advanceSeconds(ViewController::kTransitionDuration);
    EXPECT_EQ(handled, 2);
}

/// A popup whose layout comes from the layout registry.
class Popup : public ViewController {
public:
    Popup() : ViewController("TestPopup") {}
    std::weak_ptr<Label> titleLabel;
    std::weak_ptr<Button> okButton;
    int okTaps = 0;
    void onOk(Control&) { ++okTaps; }
};

TEST_F(ControllerTest, LayoutRegistryBuildsTheTreeConnectsOutletsAndWiresActions) {
    Nib::registerNib("TestPopup", [](Object* owner) {
        auto root = std::make_shared<View>(Rect(0, 0, 375, 812));
        auto title = std::make_shared<Label>(Rect(20, 100, 335, 30));
        auto ok = std::make_shared<Button>(Rect(20, 700, 335, 45));
        ok->setTitle("OK");
        ok->accessibilityIdentifier = "popup.ok";
        root->addSubview(title);
        root->addSubview(ok);
        if (auto* popup = dynamic_cast<Popup*>(owner)) {
            popup->titleLabel = title;
            popup->okButton = ok;
            ok->addTarget(
                popup, [popup](Control& sender) { popup->onOk(sender); }, touchUpInside);
        }
        return std::vector<std::shared_ptr<View>>{root};
    });
    auto popup = std::make_shared<Popup>();
    nav->present(popup, false);
    runUntilIdle();
    ASSERT_NE(popup->titleLabel.lock(), nullptr);
    EXPECT_EQ(popup->okButton.lock(), UiTestDriver::findByIdentifier(*window, "popup.ok"));
    EXPECT_TRUE(UiTestDriver::tap(UiTestDriver::findByText(*window, "OK")));
    EXPECT_EQ(popup->okTaps, 1);
    EXPECT_TRUE(Nib::instantiate("NoSuchLayout", popup.get()).empty());
    Nib::unregisterNib("TestPopup");
}

TEST_F(ControllerTest, ApplicationAnswersUrlsFromItsTableAndPostsStateChanges) {
    auto& app = Application::shared();
    EXPECT_EQ(app.keyWindow(), window);
    EXPECT_TRUE(app.canOpenURL("https://example.invalid/help"));
    EXPECT_FALSE(app.canOpenURL("otherapp://open"));
    app.setCanOpenScheme("otherapp", true);
    std::optional<bool> opened;
    app.open("otherapp://open", [&](bool ok) { opened = ok; });
    runUntilIdle();
    EXPECT_EQ(opened, true);
    EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"otherapp://open"}));

    std::vector<std::string> posted;
    auto& center = NotificationCenter::defaultCenter();
    for (const char* name : {Application::willResignActiveNotification, Application::didEnterBackgroundNotification,
                             Application::willEnterForegroundNotification, Application::didBecomeActiveNotification}) {
        center.addObserver(
            &posted, [&posted](const Notification& n) { posted.push_back(n.name); }, name);
    }
    app.setApplicationState(ApplicationState::background);
    app.setApplicationState(ApplicationState::active);
    center.removeObserver(&posted);
    EXPECT_EQ(posted, (std::vector<std::string>{
                          Application::willResignActiveNotification, Application::didEnterBackgroundNotification,
                          Application::willEnterForegroundNotification, Application::didBecomeActiveNotification}));
}

}  // namespace
}  // namespace kavri::platform
