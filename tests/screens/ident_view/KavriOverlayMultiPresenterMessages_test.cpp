/*
 * Drives the identification screen's overlay presenter with message notifications and checks its
 * two message layers. A feedback layer shows a sheet in capture states and a bottom card
 * elsewhere; a confirmation layer shows questions. The fixture records each hide, next-message and
 * reject-all post with the seconds since `origin`, and routes breadcrumbs to a recorder. Under the
 * manual clock, tests can state exactly when a delayed post fires. The tests cover layout, halting
 * of steps, stacking, analytics, the message queue's replies, and posts left from an ended
 * session.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <sstream>

#include "AnalyticsCapture.hpp"
#include "BreadcrumbRecorder.hpp"
#include "PresenterTestSupport.hpp"
#include "RecordingSender.hpp"
#include "RouterDouble.hpp"
#include "WireBytes.hpp"
#include "basics/ExtLog.hpp"
#include "networking/KavriPriorityMessageQueue.hpp"
#include "networking/websockets/OcrConfirmationRequest.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/message/KavriMessageOverlayV1.hpp"
#include "screens/ident_view/message/KavriOCRUserFeedbackOverlay.hpp"
#include "services/KavriOCRConfirmationService.hpp"
#include "tests/services/SessionFlowFakes.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {
namespace {

using SS = SessionState;
using VS = ServiceState;

class PresenterMessagesTest : public test::PresenterTest {
protected:
    void SetUp() override {
        PresenterTest::SetUp();
        KavriTextService::shared().reset();
        window = platform::Window::make();
        container->setFrame(window->bounds());
        window->addSubview(container);
        presenter->configure(container);
        runUntilIdle();
        // The previous log provider is kept so TearDown can restore it; in between, every
        // breadcrumb goes to the recorder.
        previousLogProvider = ExtLog::provider();
        ExtLog::setProvider(breadcrumbs);
        origin = platform::currentClock().now();
        for (const auto& name : {Notifications::hideMessageView, Notifications::processNextMessage,
                                 Notifications::rejectAllNextMessages}) {
            // Each record pairs the notification name with the time since origin, so tests compare
            // exact post times. TearDown removes all of them by the fixture's address.
            KavriNotificationCenter::shared().addObserver(
                this, [this, name](const platform::Notification&) { posted.emplace_back(name, elapsed()); }, name,
                nullptr);
        }
    }
    void TearDown() override {
        KavriNotificationCenter::shared().removeObserver(this);
        ExtLog::setProvider(previousLogProvider);
        PresenterTest::TearDown();
    }
    // Seconds since origin as a double on the manual clock, so a 2.5 s delay reads exactly 2.5.
    double elapsed() const { return std::chrono::duration<double>(platform::currentClock().now() - origin).count(); }
    static std::shared_ptr<Message> feedback(int64_t displayDuration) {
        auto message = std::make_shared<Message>();
        // The padded title with its trailing newline shows trimmed on screen ("Hold still") but
        // reaches the breadcrumb unchanged.
        message->key = "  Hold still\n";
        message->_description = "Glare on the card";
        message->displayDuration = displayDuration;
        return message;
    }
    void post(const std::shared_ptr<platform::Object>& message) {
        KavriNotificationCenter::shared().post(Notifications::showNewMessageView, message);
        // Runs the main queue so the presenter has handled the message before the test looks.
        runUntilIdle();
    }
    bool layerOnTop(const KavriOverlayView& layer) const {
        // True only when the layer has a view and that view is the container's last, topmost
        // subview; an empty container gives false.
        return layer.view && !container->subviews().empty() && container->subviews().back() == layer.view;
    }

    static std::shared_ptr<ConfirmMessage> question(std::string title) {
        auto message = std::make_shared<ConfirmMessage>();
        message->title = std::move(title);
        // Filled into each {0} of the title on screen.
        message->titleParams = {"Erika"};
        return message;
    }

    std::shared_ptr<platform::Window> window;
    platform::TimePoint origin;
    std::vector<std::pair<std::string, double>> posted;
    std::shared_ptr<test::BreadcrumbRecorder> breadcrumbs = std::make_shared<test::BreadcrumbRecorder>();
    std::shared_ptr<ExternalLogProvider> previousLogProvider;
};

/// The events the message layers record, in order, as "key", "key {segmentation}" or, for a
/// timed event (recorded when it ends), "key after <seconds>".
std::vector<std::string> messageEvents(const test::AnalyticsCapture& analytics) {
    std::vector<std::string> events;
    for (const auto& event : analytics.recorded()) {
        const std::string key = event.value("key", "");
        // rfind at position 0 is a starts-with test. Only keys beginning with User or TS_User are
        // kept, which covers User_, UserFeedback and UserConfirmation keys too.
        if (key.rfind("User", 0) != 0 && key.rfind("TS_User", 0) != 0) continue;
        std::ostringstream line;
        line << key;
        if (event.contains("segmentation")) line << " " << event["segmentation"].dump();
        // A duration of 2 prints as "after 2" and 1.5 as "after 1.5", matching the expected
        // strings below.
        if (event.contains("duration")) line << " after " << event["duration"].get<double>();
        events.push_back(line.str());
    }
    return events;
}

std::string breadcrumb(const std::string& category, const std::string& message) {
    // Matches the recorder's entry format, with the info level written as its integer value.
    return category + "|" + message + "|" + std::to_string(static_cast<int>(ExternalLogLevel::info));
}

TEST_F(PresenterMessagesTest, FeedbackInACaptureStateShowsTheSheetUntilTheUserClosesIt) {
    enter(SS::FRONT_OCR);
    report(SS::FRONT_OCR, VS::RUNNING);
    runUntilIdle();
    post(feedback(2500));

    // A message in a capture state stops every service, including the running FRONT_OCR one.
    for (const auto& service : services) EXPECT_EQ(service->getOwnState(), VS::STOPPED) << service->name();
    auto sheet = std::dynamic_pointer_cast<KavriOCRUserFeedbackOverlay>(presenter->feedbackLayer()->messageHandler);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(layerOnTop(*presenter->feedbackLayer()));
    EXPECT_EQ(sheet->titleLabel.lock()->text(), "Hold still");
    EXPECT_EQ(sheet->idealImageView.lock()->image()->size(),
              KavriBundleHelper::shared().image("img_card_front_side")->size());
    EXPECT_EQ(sheet->capturedImageCaptionLabel.lock()->text(),
              "kavri_platform_userfeedback_captured_card_image_caption");

    sheet->buttonClose.lock()->handleTap();
    // The hide is posted at once. The next message is asked for only three seconds after the
    // close, whatever the 2500 ms display duration.
    EXPECT_EQ(posted, (std::vector<std::pair<std::string, double>>{{Notifications::hideMessageView, 0}}));
    runUntilIdle();
    EXPECT_FALSE(presenter->feedbackLayer()->view->superview());
    // At 2.999 s nothing more has been posted; the last millisecond brings processNextMessage at
    // exactly 3.0 s.
    advanceSeconds(2.999);
    EXPECT_EQ(posted.size(), 1u);
    advanceSeconds(0.001);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].first, Notifications::processNextMessage);
    EXPECT_DOUBLE_EQ(posted[1].second, 3.0);
}

TEST_F(PresenterMessagesTest, OutsideCaptureStatesABottomCardGoesOnAfterTheDisplayDuration) {
    enter(SS::OCR_CONFIRMATION);
    runUntilIdle();
    post(feedback(2500));
    auto card = std::dynamic_pointer_cast<KavriMessageOverlayV1>(presenter->feedbackLayer()->messageHandler);
    ASSERT_TRUE(card);
    window->layoutIfNeeded();
    const auto frame = card->bottomView->convertRect(card->bottomView->bounds(), window.get());
    const auto bounds = window->bounds();
    // The card sits 20 points in from each side and 30 points above the bottom of the safe area.
    EXPECT_DOUBLE_EQ(frame.minX(), 20);
    EXPECT_DOUBLE_EQ(bounds.maxX() - frame.maxX(), 20);
    EXPECT_DOUBLE_EQ(bounds.maxY() - window->safeAreaInsets().bottom - frame.maxY(), 30);
    EXPECT_EQ(card->bottomView->titleView->text(), "Hold still");
    EXPECT_EQ(card->bottomView->messageView->text(), "Glare on the card");

    // The 2500 ms display duration fires processNextMessage at 2.5 s and not a millisecond sooner.
    advanceSeconds(2.499);
    EXPECT_TRUE(posted.empty());
    advanceSeconds(0.001);
    EXPECT_EQ(posted, (std::vector<std::pair<std::string, double>>{{Notifications::processNextMessage, 2.5}}));
    // The card stays until the message layer is hidden.
    EXPECT_TRUE(presenter->feedbackLayer()->view->superview());
    KavriNotificationCenter::shared().post(Notifications::hideMessageView, nullptr);
    runUntilIdle();
    EXPECT_FALSE(presenter->feedbackLayer()->view->superview());
}

TEST_F(PresenterMessagesTest, TheServersDisplayDurationIsHeldToAnHour) {
    enter(SS::OCR_CONFIRMATION);
    runUntilIdle();
    struct Case {
        int64_t displayDuration;
        double postsAfter;  // seconds
    };
    // A negative duration posts at once (0 s). Both 3,600,001 ms and the largest int64 are held to
    // 3600 s, so the largest value must not wrap to an earlier time.
    for (const auto& c : {Case{-2500, 0}, Case{3'600'001, 3600}, Case{std::numeric_limits<int64_t>::max(), 3600}}) {
        SCOPED_TRACE(c.displayDuration);
        posted.clear();
        // Each row restarts the time origin and clears the record, so postsAfter counts from its
        // own post.
        origin = platform::currentClock().now();
        post(feedback(c.displayDuration));
        if (c.postsAfter > 0) {
            advanceSeconds(c.postsAfter - 0.001);
            EXPECT_TRUE(posted.empty());
        }
        // For the zero row no time is advanced; the post must already be there.
        advanceSeconds(c.postsAfter > 0 ? 0.001 : 0);
        EXPECT_EQ(posted,
                  (std::vector<std::pair<std::string, double>>{{Notifications::processNextMessage, c.postsAfter}}));
    }
}

// The presenter halts the steps for a feedback message: while the card's message is current no
// point of the step screen below answers a tap (a tap there would send a request in a halted
// step). When its time is up the card, left on screen until the message view is hidden, holds
// only its own area again.
TEST_F(PresenterMessagesTest, WhileAFeedbackCardIsCurrentTheStepScreenBelowTakesNoTouch) {
    // The router double records abort popups, which the close control's tap would ask for.
    auto router = test::RouterDouble::install();
    enter(SS::OCR_CONFIRMATION);  // the read-data answers under the close control
    runUntilIdle();
    auto close = platform::UiTestDriver::findByLabel(
        *window, KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_label_close));
    ASSERT_TRUE(close);

    post(feedback(2500));
    int answered = 0;
    const auto bounds = window->bounds();
    // Taps a grid every 10 points from (5, 5) across the whole window and counts the taps that
    // reach a handler.
    for (double y = 5; y < bounds.height(); y += 10) {
        for (double x = 5; x < bounds.width(); x += 10) answered += platform::UiTestDriver::tapAt(*window, {x, y});
    }
    EXPECT_EQ(answered, 0);
    EXPECT_FALSE(platform::UiTestDriver::tap(close));
    EXPECT_TRUE(router->abortPopups.empty());

    // Once the 2.5 s display time is up, the card no longer blocks the screen, so the close
    // control answers and asks for one abort popup.
    advanceSeconds(2.5);
    ASSERT_TRUE(presenter->feedbackLayer()->view->superview()) << "the card stays";
    EXPECT_TRUE(platform::UiTestDriver::tap(close));
    EXPECT_EQ(router->abortPopups.size(), 1u);
    test::RouterDouble::uninstall();
}

TEST_F(PresenterMessagesTest, ACardWithOneTextShowsItAsTheMessage) {
    auto message = feedback(0);
    // An empty key leaves the title empty and puts the description in the message view.
    message->key = "";
    post(message);
    auto card = std::dynamic_pointer_cast<KavriMessageOverlayV1>(presenter->feedbackLayer()->messageHandler);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->bottomView->titleView->text(), "");
    EXPECT_EQ(card->bottomView->messageView->text(), "Glare on the card");
}

TEST_F(PresenterMessagesTest, RejectingAConfirmationDropsTheQueueAndRejectsOnce) {
    auto question = std::make_shared<ConfirmMessage>();
    // Every {0}, not only the first, is replaced by the parameter.
    question->title = "Is {0} your name? {0}?";
    question->titleParams = {"Erika"};
    question->confirmKey = "yes";
    question->retryKey = "no";
    post(question);
    auto layer = presenter->confirmationLayer();
    EXPECT_TRUE(layerOnTop(*layer));
    EXPECT_EQ(layer->titleText.lock()->text(), "Is Erika your name? Erika?");
    // confirmButton carries retryKey and rejectButton carries confirmKey; the taps below follow
    // these titles.
    EXPECT_EQ(layer->confirmButton.lock()->title(platform::stateNormal), "no");
    EXPECT_EQ(layer->rejectButton.lock()->title(platform::stateNormal), "yes");

    // Tapping the retry-titled button posts rejectAllNextMessages at once, counts one rejection
    // and takes the layer's view off screen.
    layer->confirmButton.lock()->handleTap();
    EXPECT_EQ(posted, (std::vector<std::pair<std::string, double>>{{Notifications::rejectAllNextMessages, 0}}));
    EXPECT_EQ(rejects, 1);
    EXPECT_FALSE(layer->view->superview());

    post(question);  // the same layer again, with a new view
    // The confirm-titled button instead lets the queue go on and adds no rejection.
    layer->rejectButton.lock()->handleTap();
    EXPECT_EQ(posted.back().first, Notifications::processNextMessage);
    EXPECT_EQ(rejects, 1);
}

TEST_F(PresenterMessagesTest, FeedbackLayersRecordTheirEventsAndBreadcrumbInOrder) {
    // The server key is looked up as it is, not in its dotted form.
    KavriTextService::shared().importTexts(
        {{"feedback_glare", "Glare"}, {"feedback.glare", "dotted"}, {"feedback_glare_hint", "Tilt the card"}});
    const std::vector<std::string> shown = {"User Feedback finished*", "User_Feedback screen shown"};
    // The bottom card applies the message twice (from the layer, then on its own showing).
    const std::vector<std::string> applied = {"User Feedback started*", R"(UserFeedback* {"Message":"Glare"})"};
    struct Case {
        SessionState state;
        bool sheet;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {SS::FRONT_OCR, true, {shown[0], shown[1], "TS_User feedback after 2"}},
        {SS::OCR_CONFIRMATION,
         false,
         {shown[0], shown[1], applied[0], applied[1], applied[0], applied[1], "TS_User feedback after 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.state));
        test::AnalyticsCapture analytics;
        breadcrumbs->breadcrumbs.clear();
        enter(c.state);
        runUntilIdle();
        // A 60 s display time keeps the message from timing out during the 2 s wait before it is
        // closed.
        auto message = feedback(60000);
        message->key = "feedback_glare";
        message->_description = "feedback_glare_hint";
        post(message);
        // The timed event ends only when the layer leaves the screen.
        EXPECT_EQ(messageEvents(analytics), std::vector<std::string>(c.events.begin(), c.events.end() - 1));
        // Two seconds on screen give the "after 2" of the timed event.
        advanceSeconds(2);
        // The sheet is closed by its own button, and the card by a hide notification.
        if (c.sheet) {
            auto sheet =
                std::dynamic_pointer_cast<KavriOCRUserFeedbackOverlay>(presenter->feedbackLayer()->messageHandler);
            ASSERT_TRUE(sheet);
            sheet->buttonClose.lock()->handleTap();
        } else {
            KavriNotificationCenter::shared().post(Notifications::hideMessageView, nullptr);
        }
        runUntilIdle();
        EXPECT_EQ(messageEvents(analytics), c.events);
        // Exactly one breadcrumb per message, carrying the looked-up title, even though the card
        // applies the message twice.
        EXPECT_EQ(breadcrumbs->breadcrumbs, std::vector<std::string>{breadcrumb("UserFeedback", "Glare")});
        advanceSeconds(3);  // the sheet's delayed post
    }
}

TEST_F(PresenterMessagesTest, ConfirmationRecordsItsEventsAndBreadcrumbsInOrder) {
    KavriTextService::shared().importTexts({{"confirm_name", "Is {0} your name?"}});
    struct Case {
        std::string title;
        bool accepts;
        std::vector<std::string> events;
        std::vector<std::string> breadcrumbs;
    };
    const std::string shown = "User_Confirmation screen shown";
    // Waiting 1.5 s before answering gives "after 1.5".
    const std::string ended = "TS_User confirmation Screen after 1.5";
    const std::vector<Case> cases = {
        {"confirm_name",
         true,
         {R"(UserConfirmation* {"Message":"Is {0} your name?"})", shown, "User_Confirmation_Continue button", ended},
         {breadcrumb("UserConfirmation", "Is {0} your name?"), breadcrumb("UserConfirmation", "Confirmed")}},
        {"confirm_name",
         false,
         {R"(UserConfirmation* {"Message":"Is {0} your name?"})", shown, "User_Confirmation_Retry button", ended},
         {breadcrumb("UserConfirmation", "Is {0} your name?"), breadcrumb("UserConfirmation", "Rejected")}},
        // Without a title no titled event, but the screen is still timed and counted.
        {"",
         true,
         {shown, "User_Confirmation_Continue button", ended},
         {breadcrumb("UserConfirmation", ""), breadcrumb("UserConfirmation", "Confirmed")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title + (c.accepts ? " accepted" : " rejected"));
        test::AnalyticsCapture analytics;
        breadcrumbs->breadcrumbs.clear();
        post(question(c.title));
        advanceSeconds(1.5);
        auto layer = presenter->confirmationLayer();
        // A tap on rejectButton accepts (Continue, Confirmed) and a tap on confirmButton rejects
        // (Retry, Rejected), as the rows expect.
        c.accepts ? layer->rejectButton.lock()->handleTap() : layer->confirmButton.lock()->handleTap();
        EXPECT_EQ(messageEvents(analytics), c.events);
        EXPECT_EQ(breadcrumbs->breadcrumbs, c.breadcrumbs);
    }
}

TEST_F(PresenterMessagesTest, OnlyTheRejectAnswerSendsARejectionAndDropsTheWaitingMessages) {
    auto sender = std::make_shared<test::RecordingSender>();
    auto confirmation = std::make_shared<KavriOCRConfirmationService>(sender);
    confirmation->start(SS::OCR_CONFIRMATION);
    // A rejection now goes through a real confirmation service, so it shows up as a request on the
    // recording sender.
    rejectReadData = [confirmation] { confirmation->reject(); };

    struct Case {
        bool accepts;
        size_t shown;     // messages the queue handed to the display
        int finished;     // "processMessageFinished": the broker replays the reply
        size_t rejected;  // rejections sent to the server
    };
    // Rejecting shows one message, replays no reply and sends one rejection. Accepting shows all
    // three messages, replays the reply once and sends nothing.
    for (const auto& c : {Case{false, 1, 0, 1}, Case{true, 3, 1, 0}}) {
        SCOPED_TRACE(c.accepts ? "accept" : "reject");
        size_t shown = 0;
        int finished = 0;
        const size_t sentBefore = sender->sent().size();
        auto& center = KavriNotificationCenter::shared();
        // The counters' addresses serve as observer keys and are removed after the block, so no
        // observer outlives its counter.
        center.addObserver(
            &shown, [&](const platform::Notification&) { ++shown; }, Notifications::showNewMessageView, nullptr);
        center.addObserver(
            &finished, [&](const platform::Notification&) { ++finished; }, Notifications::processMessageFinished,
            nullptr);
        {
            // The queue lives only in this block, so it is destroyed before the counts are
            // checked.
            KavriPriorityMessageQueue queue(&center);
            queue.push({question("confirm_name"), feedback(1000), feedback(1000)});
            runUntilIdle();
            ASSERT_TRUE(layerOnTop(*presenter->confirmationLayer()));
            auto layer = presenter->confirmationLayer();
            c.accepts ? layer->rejectButton.lock()->handleTap() : layer->confirmButton.lock()->handleTap();
            // Right after the answer, a rejection has already emptied the queue, while an accept
            // leaves the two feedbacks waiting.
            EXPECT_EQ(queue.isEmpty(), !c.accepts);
            // Ten seconds cover both 1000 ms feedback messages.
            advanceSeconds(10);
            EXPECT_TRUE(queue.isEmpty());
            EXPECT_FALSE(queue.isProcessing());
        }
        center.removeObserver(&shown);
        center.removeObserver(&finished);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(finished, c.finished);
        const auto sent = sender->sent();
        ASSERT_EQ(sent.size() - sentBefore, c.rejected);
        if (c.rejected == 0) continue;
        auto request = std::dynamic_pointer_cast<const OcrConfirmationRequest>(sent.back());
        ASSERT_TRUE(request);
        EXPECT_EQ(request->command, Command::OCR_CONFIRMATION);
        EXPECT_EQ(request->state, SS::OCR_CONFIRMATION);
        // The rejection is an OCR_CONFIRMATION command in that state, with confirmed set to false.
        EXPECT_FALSE(request->data->confirmed);
    }
}

TEST_F(PresenterMessagesTest, ASecondFeedbackReplacesTheFirstWithAFreshCard) {
    enter(SS::OCR_CONFIRMATION);
    runUntilIdle();
    test::AnalyticsCapture analytics;
    post(feedback(60000));
    const auto first = presenter->feedbackLayer()->messageHandler;
    const auto firstView = presenter->feedbackLayer()->view;
    // One second of the first card's display time passes before the second message arrives.
    advanceSeconds(1);
    auto second = feedback(60000);
    second->key = "Second title";
    second->_description = "Second text";
    post(second);

    auto card = std::dynamic_pointer_cast<KavriMessageOverlayV1>(presenter->feedbackLayer()->messageHandler);
    ASSERT_TRUE(card);
    EXPECT_NE(card, first);
    EXPECT_FALSE(firstView->superview());
    // The layer's view appears exactly once in the container, so replacing the card did not stack
    // a second copy.
    EXPECT_EQ(std::count(container->subviews().begin(), container->subviews().end(), presenter->feedbackLayer()->view),
              1);
    EXPECT_EQ(card->bottomView->titleView->text(), "Second title");
    EXPECT_EQ(card->bottomView->messageView->text(), "Second text");
    EXPECT_EQ(breadcrumbs->breadcrumbs, (std::vector<std::string>{breadcrumb("UserFeedback", "  Hold still\n"),
                                                                  breadcrumb("UserFeedback", "Second title")}));
    // The first showing's timed event ended when its view left, once.
    const auto events = messageEvents(analytics);
    // The first card's timed event reads "after 1" and is the only timed event, since the second
    // card is still on screen.
    EXPECT_EQ(std::count(events.begin(), events.end(), "TS_User feedback after 1"), 1);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.rfind("TS_User feedback", 0) == 0; }),
              1);
}

TEST_F(PresenterMessagesTest, TheHaltedStepsOverlayComesUnderTheMessage) {
    enter(SS::FACE_LIVENESS);
    report(SS::FACE_LIVENESS, VS::RUNNING);
    runUntilIdle();
    post(feedback(60000));
    // Halting the steps stops the liveness service, whose stopped screen is queued and shown
    // under the message.
    const auto& subviews = container->subviews();
    // Only two views remain: the stopped liveness screen underneath and the message layer above
    // it.
    ASSERT_EQ(subviews.size(), 2u);
    EXPECT_EQ(subviews[0], overlayOf(SS::FACE_LIVENESS, VS::STOPPED)->view);
    EXPECT_EQ(subviews[1], presenter->feedbackLayer()->view);
}

TEST_F(PresenterMessagesTest, BothMessageLayersStayAboveLaterOverlays) {
    // An empty question, then a feedback, then a new step's overlay: the later overlay must not
    // end up above either message layer.
    post(std::make_shared<ConfirmMessage>());
    post(feedback(60000));
    enter(SS::FRONT_OCR);
    report(SS::FRONT_OCR, VS::RUNNING);
    runUntilIdle();
    const auto& subviews = container->subviews();
    ASSERT_GE(subviews.size(), 3u);
    // The question keeps the top: the session waits on its answer.
    EXPECT_EQ(subviews[subviews.size() - 1], presenter->confirmationLayer()->view);
    EXPECT_EQ(subviews[subviews.size() - 2], presenter->feedbackLayer()->view);

    // Hiding the feedback leaves the question alone.
    KavriNotificationCenter::shared().post(Notifications::hideMessageView, nullptr);
    runUntilIdle();
    EXPECT_TRUE(layerOnTop(*presenter->confirmationLayer()));
}

TEST_F(PresenterMessagesTest, AFeedbackCardLeftOnScreenNeverCoversTheQuestionAfterIt) {
    // One reply with a feedback message, then a question: the card stays on screen after its
    // display duration, and the question the session waits on comes over it.
    KavriPriorityMessageQueue queue(&KavriNotificationCenter::shared());
    // The queue shows the 1000 ms feedback first. After one second it moves on to the question,
    // and the card stays on screen.
    queue.push({feedback(1000), question("confirm_name")});
    runUntilIdle();
    advanceSeconds(1);
    ASSERT_TRUE(presenter->feedbackLayer()->view->superview());
    ASSERT_TRUE(layerOnTop(*presenter->confirmationLayer()));

    // Two later steps' overlays come in; after each, the question stays on top with the card right
    // below it.
    for (const auto state : {SS::FRONT_OCR, SS::SHOW_BACK_OCR_INSTRUCTION}) {
        enter(state);
        report(state, VS::RUNNING);
        runUntilIdle();
        const auto& subviews = container->subviews();
        ASSERT_GE(subviews.size(), 3u);
        EXPECT_EQ(subviews[subviews.size() - 1].get(), presenter->confirmationLayer()->view.get()) << rawValue(state);
        EXPECT_EQ(subviews[subviews.size() - 2].get(), presenter->feedbackLayer()->view.get()) << rawValue(state);
    }
}

TEST_F(PresenterMessagesTest, LayersOfADestroyedPresenterHearNothingAndTheQueueStillGoesOn) {
    enter(SS::OCR_CONFIRMATION);
    runUntilIdle();
    post(question("confirm_name"));
    post(feedback(2500));  // a bottom card, sliding up, its post armed
    std::weak_ptr<KavriOverlayView> feedbackLayer = presenter->feedbackLayer();
    std::weak_ptr<KavriOverlayView> confirmationLayer = presenter->confirmationLayer();
    std::weak_ptr<KavriOverlayView> card =
        std::dynamic_pointer_cast<KavriOverlayView>(presenter->feedbackLayer()->messageHandler);
    KavriNotificationCenter::shared().post(Notifications::hideMessageView, nullptr);  // on its way
    // The presenter is shut down and released while the hide is still pending and the card's post
    // is armed.
    presenter->shutdown();
    presenter.reset();
    // Nothing else keeps the layers or the card alive once the presenter is gone.
    EXPECT_TRUE(feedbackLayer.expired());
    EXPECT_TRUE(confirmationLayer.expired());
    EXPECT_TRUE(card.expired());

    advanceSeconds(3);
    // The card's post needs nothing of the card: the message queue still goes on.
    EXPECT_EQ(posted, (std::vector<std::pair<std::string, double>>{{Notifications::hideMessageView, 0},
                                                                   {Notifications::processNextMessage, 2.5}}));
    report(SS::OCR_CONFIRMATION, VS::RUNNING);
    post(feedback(0));  // no presenter halts the steps any more
    // With no presenter left, a new feedback message no longer stops the running service.
    EXPECT_EQ(serviceOf(SS::OCR_CONFIRMATION)->getOwnState(), VS::RUNNING);
}

TEST_F(PresenterMessagesTest, AMessageWithoutObjectChangesNothing) {
    enter(SS::FRONT_OCR);
    report(SS::FRONT_OCR, VS::RUNNING);
    runUntilIdle();
    // A show notification without an object neither halts the step nor builds a view.
    KavriNotificationCenter::shared().post(Notifications::showNewMessageView, nullptr);
    runUntilIdle();
    EXPECT_EQ(serviceOf(SS::FRONT_OCR)->getOwnState(), VS::RUNNING);
    EXPECT_FALSE(presenter->feedbackLayer()->view);
}

TEST_F(PresenterMessagesTest, AMessageThatCannotBeShownStillHaltsTheSteps) {
    struct Case {
        const char* what;
        std::shared_ptr<platform::Object> object;
        bool dropContainer;
    };
    const std::vector<Case> cases = {
        {"another kind of object", std::make_shared<platform::Object>(), false},
        {"feedback without a screen", feedback(1000), true},
        {"question without a screen", question("confirm_name"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        enter(SS::FRONT_OCR);
        report(SS::FRONT_OCR, VS::RUNNING);
        runUntilIdle();
        // Once a row has dropped the container it stays gone, and the null check keeps later rows
        // from touching it again.
        if (c.dropContainer && container) {
            container->removeFromSuperview();
            container.reset();
        }
        post(c.object);
        // Whatever the object, the running service is stopped, even though neither layer gets a
        // view.
        EXPECT_EQ(serviceOf(SS::FRONT_OCR)->getOwnState(), VS::STOPPED);
        EXPECT_FALSE(presenter->feedbackLayer()->view);
        EXPECT_FALSE(presenter->confirmationLayer()->view);
    }
}

// A feedback message's delayed "processNextMessage" (the card's after its display time, the
// sheet's after its close) belongs to the session that armed it. Each row arms one of them, due
// 3 s later, aborts that session at once and runs a new one past that time on the same broker,
// message queue and presenter.
enum class StalePost { cardDisplayTime, sheetClose };
// The next session either shows a sheet that must get its own full time, or has a card reply
// replayed and moves on to a later step.
enum class NextSession { showsItsOwnSheet, replayedAndMovedOn };
struct StalePostCase {
    StalePost stale;
    NextSession next;
};

class StaleMessagePostTest : public PresenterMessagesTest, public ::testing::WithParamInterface<StalePostCase> {
protected:
    // Follows the broker's states: the states entered, and the fixture's current state, which
    // the message layer reads to pick the card or the sheet.
    class StateMirror final : public SessionStateObserver {
    public:
        // Holds a reference to the fixture's current state, so the mirror must not outlive the
        // fixture.
        explicit StateMirror(SessionState& current) : current(current) {}
        void update(const SessionState& key) override {
            entered.emplace_back(rawValue(key));
            current = key;
        }
        std::vector<std::string> entered;
        SessionState& current;
    };

    void SetUp() override {
        PresenterMessagesTest::SetUp();
        // Made after the fixture's observers, so that a post is recorded before what it causes.
        queue = std::make_shared<KavriPriorityMessageQueue>(&KavriNotificationCenter::shared());
        // The broker uses the fake channel and this queue, and it reports each state it enters to
        // the mirror.
        broker->setWebSocketClient(channel);
        broker->setMessageQueue(queue);
        broker->addObserver(states);
        // Shows and replay finishes are recorded too, so queueEvents can list what passed between
        // the queue and the display.
        for (const auto& name : {Notifications::showNewMessageView, Notifications::processMessageFinished}) {
            KavriNotificationCenter::shared().addObserver(
                this, [this, name](const platform::Notification&) { posted.emplace_back(name, elapsed()); }, name,
                nullptr);
        }
    }
    void TearDown() override {
        broker->shutdown();
        broker->removeObserver(states);
        PresenterMessagesTest::TearDown();
    }

    void startSession() {
        channel->outcomes = {true};
        broker->resetAllServices();
        broker->start(SS::START, "ABC-DEFGH", "session-key");
        runUntilIdle();
    }
    // The user's abort, as the orchestrator ends a session: the step loop ends and the message
    // queue is emptied.
    void abortSession() {
        broker->shutdown();
        queue->purgeQueue();
        runUntilIdle();
    }
    // A reply; with `displayMilliseconds` it carries one feedback message.
    void deliver(int id, std::string_view command, std::string_view next,
                 std::optional<int> displayMilliseconds = std::nullopt) {
        using namespace wire;
        // The map's entry count must match the keys written: five, plus feedbackMessages when a
        // duration is given.
        Bytes frame = map(displayMilliseconds ? 6 : 5) + kv("id", fixint(id)) + kv("command", str(command)) +
                      kv("version", str("2.10.0")) + kv("token", str("SESSION")) + kv("next_state", str(next));
        if (displayMilliseconds) {
            // The duration is written as a one-byte prefix and two big-endian bytes, so it must
            // fit in 16 bits; 1000, 3000 and 60000 all do.
            const Bytes duration = raw({0xcd}) + bigEndian(static_cast<uint64_t>(*displayMilliseconds), 2);
            frame = frame + kv("feedbackMessages", array(1) + map(2) + kv("title_key", str("feedback_glare")) +
                                                       kv("display_duration", duration));
        }
        channel->deliver(frame);
        runUntilIdle();
    }
    std::shared_ptr<KavriOCRUserFeedbackOverlay> sheet() const {
        return std::dynamic_pointer_cast<KavriOCRUserFeedbackOverlay>(presenter->feedbackLayer()->messageHandler);
    }
    // What passed between the message queue and the display, with its time.
    std::vector<std::pair<std::string, double>> queueEvents() const {
        std::vector<std::pair<std::string, double>> events;
        for (const auto& event : posted) {
            // Hide posts are left out; only shows, next-message posts and replay finishes remain.
            if (event.first != Notifications::hideMessageView) events.push_back(event);
        }
        return events;
    }

    std::shared_ptr<test::FakeChannel> channel = std::make_shared<test::FakeChannel>();
    std::shared_ptr<KavriPriorityMessageQueue> queue;
    std::shared_ptr<StateMirror> states = std::make_shared<StateMirror>(lastState);
};

TEST_P(StaleMessagePostTest, APostArmedInAnEndedSessionMovesNothingInTheNext) {
    const auto c = GetParam();
    startSession();
    if (c.stale == StalePost::cardDisplayTime) {
        // A 3000 ms card arms its next-message post for 3 s later.
        deliver(1, "START", "FRONT_OCR", 3000);
        ASSERT_TRUE(std::dynamic_pointer_cast<KavriMessageOverlayV1>(presenter->feedbackLayer()->messageHandler));
    } else {
        deliver(1, "START", "FRONT_OCR");
        deliver(2, "OCR", "OCR_CONFIRMATION", 60000);
        ASSERT_TRUE(sheet());
        // Closing the sheet arms its next-message post, due 3 s later.
        sheet()->buttonClose.lock()->handleTap();
    }
    // The abort comes before that post's time, so the post is still pending when the next session
    // starts.
    abortSession();

    // The time origin and the records restart here, so expected times count from the new session.
    origin = platform::currentClock().now();
    posted.clear();
    states->entered.clear();
    startSession();
    using Events = std::vector<std::pair<std::string, double>>;
    const std::string shown = Notifications::showNewMessageView;
    const std::string next = Notifications::processNextMessage;
    const std::string finished = Notifications::processMessageFinished;
    if (c.next == NextSession::showsItsOwnSheet) {
        // Reply 1 moves to FRONT_OCR without a message; reply 2 brings a 60 s feedback that shows
        // as a sheet.
        deliver(1, "START", "FRONT_OCR");
        deliver(2, "OCR", "OCR_CONFIRMATION", 60000);
        advanceSeconds(4);  // past the ended session's time
        ASSERT_TRUE(sheet());
        EXPECT_TRUE(layerOnTop(*presenter->feedbackLayer())) << "the new message keeps its time";
        sheet()->buttonClose.lock()->handleTap();
        advanceSeconds(10);
        // The sheet closed at 4 s posts next at 4 + 3 = 7 s, and the reply is replayed then; the
        // stale post at 3 s added nothing.
        EXPECT_EQ(queueEvents(), (Events{{shown, 0}, {next, 7}, {finished, 7}}));
        EXPECT_EQ(states->entered, (std::vector<std::string>{"START", "FRONT_OCR", "OCR_CONFIRMATION"}))
            << "the reply is replayed once, after its own message";
    } else {
        deliver(1, "START", "FRONT_SEGMENTATION", 1000);  // a card, replayed after 1 s
        advanceSeconds(1.5);
        deliver(2, "SEGMENTATION", "FRONT_OCR");
        advanceSeconds(10);  // past the ended session's time
        // The card's 1000 ms time gives next and the replay at 1 s, and reply 2 then moves to
        // FRONT_OCR. The stale post at 3 s neither shows nor replays anything.
        EXPECT_EQ(queueEvents(), (Events{{shown, 0}, {next, 1}, {finished, 1}}));
        EXPECT_EQ(states->entered, (std::vector<std::string>{"START", "FRONT_SEGMENTATION", "FRONT_OCR"}))
            << "no earlier step comes back";
    }
}

// Every pairing of stale post and next session runs, each named after its two enum values.
INSTANTIATE_TEST_SUITE_P(BothPosts, StaleMessagePostTest,
                         ::testing::Values(StalePostCase{StalePost::cardDisplayTime, NextSession::showsItsOwnSheet},
                                           StalePostCase{StalePost::cardDisplayTime, NextSession::replayedAndMovedOn},
                                           StalePostCase{StalePost::sheetClose, NextSession::showsItsOwnSheet},
                                           StalePostCase{StalePost::sheetClose, NextSession::replayedAndMovedOn}),
                         [](const ::testing::TestParamInfo<StalePostCase>& info) {
                             return std::string(info.param.stale == StalePost::cardDisplayTime ? "Card" : "Sheet") +
                                    (info.param.next == NextSession::showsItsOwnSheet ? "_NewSheetKeepsItsTime"
                                                                                      : "_NoStepComesBack");
                         });

}  // namespace
}  // namespace kavri
