/*
 * Tests KavriServiceBroker against a fake WebSocket channel, a manual clock and recording
 * services, so that every timer and queued callback runs only when a test advances time or drains
 * work. Each test builds a broker wired to a FakeChannel and a priority message queue, registers
 * services for commands and session states, and counts the notifications posted on the default
 * center. Tests then call start, deliver encoded reply frames, lose or close the channel, and
 * advance the clock. They check state changes, the reconnect back-off plan, duplicate handling,
 * queued feedback and confirm messages, and logging. Table tests call SetUp and TearDown once per
 * case.
 */
#include "services/KavriServiceBroker.hpp"

#include <gtest/gtest.h>

#include "BreadcrumbRecorder.hpp"
#include "SessionFlowFakes.hpp"
#include "basics/ExtLog.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "networking/KavriPriorityMessageQueue.hpp"
#include "networking/websockets/core/MessagePackDecoder.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "networking/websockets/core/WebSocketResponse.hpp"
#include "networking/websockets/data/ConfirmMessage.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/Application.hpp"
#include "services/KavriIdentSessionStartService.hpp"

namespace kavri {
namespace {

using namespace test;

// Keeps every state the broker reports to its observers, in order, so tests can compare snapshots
// and prove that no report was made.
class SessionRecorder final : public SessionStateObserver {
public:
    void update(const SessionState& key) override { states.push_back(key); }
    std::vector<SessionState> states;
};

// Fixture shared by all broker tests; ManualClockTest supplies runUntilIdle and advanceSeconds,
// which drive the broker's asynchronous work.
class BrokerTest : public ManualClockTest {
protected:
    // The client and queue are set before services are registered and before any start, so the
    // first connect already has both.
    void SetUp() override {
        ManualClockTest::SetUp();
        hooks.install();
        channel = std::make_shared<FakeChannel>();
        // The queue and the broker both get the shared KavriNotificationCenter, the same center
        // that post() below sends to.
        queue = std::make_shared<KavriPriorityMessageQueue>(&KavriNotificationCenter::shared());
        broker = KavriServiceBroker::make(KavriNotificationCenter::shared());
        broker->setWebSocketClient(channel);
        broker->setMessageQueue(queue);
        // Every case of a table starts from scratch: SetUp may run again inside one test.
        posted.clear();
        connectionChanges.clear();
        // Each RecordingService is registered for the commands in its second argument and the
        // session states in its third, and it records its starts, processed frames and stops.
        startService =
            std::make_shared<RecordingService>("Start", std::vector{Command::START}, std::vector{SessionState::START});
        segmentation = std::make_shared<RecordingService>(
            "Segmentation", std::vector{Command::SEGMENTATION},
            std::vector{SessionState::FRONT_SEGMENTATION, SessionState::BACK_SEGMENTATION});
        ocr = std::make_shared<RecordingService>("OCR", std::vector{Command::OCR},
                                                 std::vector{SessionState::FRONT_OCR, SessionState::BACK_OCR});
        ocrConfirmation = std::make_shared<RecordingService>("OCRConfirmation", std::vector{Command::OCR_CONFIRMATION},
                                                             std::vector{SessionState::OCR_CONFIRMATION});
        observer = std::make_shared<SessionRecorder>();
        // Registration order matters: when two services claim the same state, the earlier one is
        // used (see FirstRegisteredServiceWinsAndResetForgetsTheLastId).
        for (const auto& service : {startService, segmentation, ocr, ocrConfirmation}) broker->registerService(service);
        broker->addObserver(observer);
        auto& center = platform::NotificationCenter::defaultCenter();
        // SetUp can run several times in one table test, so old observers are removed first;
        // otherwise each post would be counted once per SetUp.
        center.removeObserver(this);
        // Each of these names only increments its counter in posted; tests read a name that was
        // never posted as 0.
        for (const auto& name : {Notifications::hideMessageView, Notifications::showNewMessageView,
                                 Notifications::sendingReconnect, Notifications::processMessageFinished}) {
            center.addObserver(
                this, [this, name](const platform::Notification&) { ++posted[name]; }, name);
        }
        center.addObserver(
            this,
            [this](const platform::Notification& note) {
                // at() throws if the note has no "status" entry, and std::get throws if that entry
                // is not a bool, so a malformed note fails the test loudly.
                connectionChanges.push_back(std::get<bool>(note.userInfo.at("status")));
            },
            Notifications::websocketConnectionChanged);
    }
    // Table tests call this at the end of each case so that observers and hooks are undone before
    // the next SetUp.
    void TearDown() override {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        HookCounts::uninstall();
        ManualClockTest::TearDown();
    }

    /// Opens the session and enters START.
    void startSession() {
        // outcomes lists the results of the channel's next connect attempts in order; one success
        // lets the session open.
        channel->outcomes = {true};
        broker->start(SessionState::START, "ABC-DEFGH", "session-key");
        // Draining lets the connect complete and the broker enter START before the test goes on.
        runUntilIdle();
    }
    /// Loses the channel of a running session.
    void loseChannel() {
        channel->reportLoss();
        runUntilIdle();
    }
    // Feeds the reply's encoded bytes to the broker as if they came from the server, then runs
    // everything they trigger.
    void deliver(const Reply& reply) {
        channel->deliver(reply.bytes());
        runUntilIdle();
    }
    // Posts with a null object on the shared center, the way the message view signals the queue.
    void post(const platform::NotificationName& name) {
        KavriNotificationCenter::shared().post(name, nullptr);
        runUntilIdle();
    }

    // Counts hooked side effects such as noConnectionPopups; tests may reset a count to isolate
    // one step.
    HookCounts hooks;
    std::shared_ptr<FakeChannel> channel;
    std::shared_ptr<KavriPriorityMessageQueue> queue;
    std::shared_ptr<KavriServiceBroker> broker;
    std::shared_ptr<RecordingService> startService;
    std::shared_ptr<RecordingService> segmentation;
    std::shared_ptr<RecordingService> ocr;
    std::shared_ptr<RecordingService> ocrConfirmation;
    std::shared_ptr<SessionRecorder> observer;
    // Keyed by notification name; std::map's operator[] inserts 0, so unposted names read as 0.
    std::map<std::string, int> posted;
    // One entry per websocketConnectionChanged post, holding its status flag.
    std::vector<bool> connectionChanges;
};

// MARK: connection and reconnection

TEST_F(BrokerTest, StartEntersTheInitialStateOnceConnected) {
    startSession();
    EXPECT_EQ(broker->lastState(), SessionState::START);
    EXPECT_EQ(startService->starts, std::vector{SessionState::START});
    // Exactly one listener must be registered on the channel; a second would handle every frame
    // twice.
    EXPECT_EQ(channel->listeners.size(), 1u);
    // start hands its key to RequestFactory, which later requests read.
    EXPECT_EQ(RequestFactory::sessionKey(), "session-key");
    // The idle timer stays disabled while a session runs; shutdown turns it back on.
    EXPECT_TRUE(platform::Application::shared().isIdleTimerDisabled());
}

TEST_F(BrokerTest, LostChannelIsRetriedAfter1_2_4_8_16SecondsInRepeatingCycles) {
    startSession();
    LogCapture log;
    // lostAt is the loss time in seconds since the channel's origin, the base for the attempt
    // offsets below.
    const double lostAt = std::chrono::duration<double>(platform::currentClock().now() - channel->origin).count();
    loseChannel();
    EXPECT_EQ(broker->lastState(), SessionState::NONE);
    // A loss arms a plan of five attempts.
    EXPECT_EQ(broker->pendingRetryCount(), 5);
    // The delays 1, 2, 4, 8 and 16 s sum to 31 s, one cycle; the next cycle's first two delays add
    // 1 and 2 s.
    advanceSeconds(31 + 1 + 2);  // one full cycle and two attempts of the next

    std::vector<double> offsets;
    // Index 0 is the session's own connect, so it is skipped and only the plan's attempts are
    // measured.
    for (size_t i = 1; i < channel->connectSeconds.size(); ++i) offsets.push_back(channel->connectSeconds[i] - lostAt);
    // Cumulative delays: 1, 1+2=3, 3+4=7, 7+8=15, 15+16=31; the next cycle gives 31+1=32 and
    // 32+2=34.
    EXPECT_EQ(offsets, (std::vector<double>{1, 3, 7, 15, 31, 32, 34}));

    std::vector<std::string> plan;
    for (const auto& line : log.messages()) {
        if (line.find("reconnect in") != std::string::npos || line.find("disconnected (") != std::string::npos) {
            plan.push_back(line);
        }
    }
    // The count in each loss line goes 0, 4, 3, 2, 1, and a line with count 0 starts a new cycle,
    // with the same 2.0, 4.0 sequence in its next-try lines.
    EXPECT_EQ(plan, (std::vector<std::string>{
                        "ServiceBroker | WebSocket disconnected (Retry count:0)",
                        "ServiceBroker | Next try to reconnect in 2.0 s",
                        "ServiceBroker | WebSocket disconnected (Retry count:4)",
                        "ServiceBroker | Next try to reconnect in 4.0 s",
                        "ServiceBroker | WebSocket disconnected (Retry count:3)",
                        "ServiceBroker | Next try to reconnect in 8.0 s",
                        "ServiceBroker | WebSocket disconnected (Retry count:2)",
                        "ServiceBroker | Next try to reconnect in 16.0 s",
                        "ServiceBroker | WebSocket disconnected (Retry count:1)",
                        "ServiceBroker | WebSocket disconnected (Retry count:0)",
                        "ServiceBroker | Next try to reconnect in 2.0 s",
                        "ServiceBroker | WebSocket disconnected (Retry count:4)",
                        "ServiceBroker | Next try to reconnect in 4.0 s",
                        "ServiceBroker | WebSocket disconnected (Retry count:3)",
                    }));
    const auto messages = log.messages();
    // Seven attempts were made in 34 s and all failed, so the failure line appears seven times.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "ServiceBroker | ERROR: Reconnectfailure"), 7);
    // Every report asks for the popup (the router shows one at a time) and tells the overlays.
    EXPECT_EQ(hooks.noConnectionPopups, 8);
    // Eight reports, the first loss plus seven failed attempts, each posting status false.
    EXPECT_EQ(connectionChanges, std::vector<bool>(8, false));
}

TEST_F(BrokerTest, LossWhileAPlanIsPendingDoesNotRearmIt) {
    startSession();
    loseChannel();
    // Snapshots taken after the first loss show that a second loss stops no service and reports no
    // state.
    const int stopsAfterFirstLoss = segmentation->stops;
    const auto statesAfterFirstLoss = observer->states;
    advanceSeconds(0.5);
    LogCapture log;
    loseChannel();
    // Count 5 means the pending plan is left as it was, not re-armed.
    EXPECT_TRUE(log.contains("WebSocket disconnected (Retry count:5)"));
    // The second loss still posts a connection change.
    EXPECT_EQ(connectionChanges, (std::vector<bool>{false, false}));
    EXPECT_EQ(segmentation->stops, stopsAfterFirstLoss);
    EXPECT_EQ(observer->states, statesAfterFirstLoss);
    // The next attempt succeeds.
    channel->outcomes = {true};
    advanceSeconds(0.5);
    // The attempt still comes 1 s after the first loss, not 1 s after the second.
    EXPECT_EQ(channel->connectSeconds.size(), 2u) << "one attempt, at 1 s after the first loss";
    advanceSeconds(20);
    // After a successful attempt the plan has ended, so no further attempts come.
    EXPECT_EQ(channel->connectSeconds.size(), 2u);
}

TEST_F(BrokerTest, SuccessfulReconnectSendsReconnectInStateNoneAndPostsSendingReconnectOnce) {
    startSession();
    deliver({.id = wire::fixint(1), .command = "START", .next = "FRONT_SEGMENTATION"});
    loseChannel();
    // The plan's attempt at 1 s fails and the one at 3 s succeeds.
    channel->outcomes = {false, true};
    // calls and sent are cleared so only what the reconnect does is recorded.
    channel->calls.clear();
    channel->sent.clear();
    advanceSeconds(3);
    EXPECT_EQ(broker->pendingRetryCount(), 0);
    ASSERT_EQ(channel->sent.size(), 1u);
    EXPECT_EQ(channel->sent[0]->content(), "RECONNECT");
    EXPECT_EQ(sentState(channel->sent[0]), SessionState::NONE);
    // The queue is purged after the channel opens and before RECONNECT goes out.
    EXPECT_EQ(channel->calls, (std::vector<std::string>{"connect", "connect", "purge", "send RECONNECT"}));
    // The loss and the failed attempt each post false; only the successful attempt posts true.
    EXPECT_EQ(connectionChanges, (std::vector<bool>{false, false, true}));

    // An error reply to RECONNECT must not count as the reconnect's answer.
    channel->deliver(errorFrame("busy", "FRONT_SEGMENTATION"));
    runUntilIdle();
    EXPECT_EQ(posted[Notifications::sendingReconnect], 0) << "an error reply does not count";
    deliver({.id = wire::fixint(2), .command = "RECONNECT", .next = "FRONT_SEGMENTATION"});
    deliver({.id = wire::fixint(3), .command = "SEGMENTATION", .next = "FRONT_OCR"});
    // After the RECONNECT reply and the following step reply, sendingReconnect has been posted
    // exactly once.
    EXPECT_EQ(posted[Notifications::sendingReconnect], 1);
    advanceSeconds(60);
    // Three connects in all: the session's, the failed attempt and the successful one.
    EXPECT_EQ(channel->connectSeconds.size(), 3u) << "the plan ended with the success";
}

TEST_F(BrokerTest, FailedFirstConnectionShowsThePopupAndArmsThePlan) {
    LogCapture log;
    channel->outcomes = {false};
    // The first connect fails, so START is never entered.
    broker->start(SessionState::START, "ABC-DEFGH", "key");
    runUntilIdle();
    EXPECT_TRUE(log.contains("WebSockets | ERROR: WebSocket connection failure"));
    EXPECT_EQ(broker->lastState(), SessionState::NONE);
    EXPECT_TRUE(startService->starts.empty());
    // One popup comes from the failure closure and one from the loss report that follows it.
    EXPECT_EQ(hooks.noConnectionPopups, 2) << "the failure closure, then the loss report";
    EXPECT_EQ(broker->pendingRetryCount(), 5);
    channel->outcomes = {true};
    advanceSeconds(1);
    // The plan's attempt opens the channel and sends RECONNECT, not a new START.
    EXPECT_EQ(channel->sent.size(), 1u);
    EXPECT_EQ(channel->sent[0]->content(), "RECONNECT");
}

TEST_F(BrokerTest, DisconnectThenReconnectKeepsTheStateAndShowsNoPopup) {
    startSession();
    deliver({.id = wire::fixint(1), .command = "START", .next = "FRONT_SEGMENTATION"});
    const int stops = segmentation->stops;
    // A deliberate disconnect closes the channel and stops the running service once, but it is not
    // reported as a loss.
    broker->disconnect();
    EXPECT_EQ(channel->count("disconnect"), 1u);
    EXPECT_EQ(segmentation->stops, stops + 1);
    channel->outcomes = {true};
    broker->reconnect();
    runUntilIdle();
    // reconnect picks up at the step the session had reached, with no popup.
    EXPECT_EQ(broker->lastState(), SessionState::FRONT_SEGMENTATION);
    EXPECT_EQ(hooks.noConnectionPopups, 0);
    EXPECT_EQ(channel->sent.back()->content(), "RECONNECT");
}

TEST_F(BrokerTest, ShutdownLeavesTheClientAndForgetsTheStateWithoutTellingObservers) {
    startSession();
    deliver({.id = wire::fixint(1), .command = "START", .next = "FRONT_OCR"});
    broker->shutdown();
    // shutdown clears the state without telling observers, so their last state is still FRONT_OCR.
    EXPECT_EQ(broker->lastState(), SessionState::NONE);
    EXPECT_EQ(observer->states.back(), SessionState::FRONT_OCR);
    EXPECT_TRUE(channel->listeners.empty());
    EXPECT_FALSE(platform::Application::shared().isIdleTimerDisabled());
    // The service running at shutdown, ocr for FRONT_OCR, is stopped.
    EXPECT_EQ(ocr->getOwnState(), ServiceState::STOPPED);
}

TEST_F(BrokerTest, NormalCloseIsALossOnlyWhileTheSessionNeedsTheChannel) {
    // Each case lists the frames delivered before the close and whether the close must count as a
    // loss.
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> replies;
        bool loss;
        // The session's first opening fails and the plan's first attempt opens the channel.
        bool openedByReconnect = false;
    };
    // A START reply with id 1 and no next state.
    const std::vector<uint8_t> started = Reply{.id = wire::fixint(1), .command = "START"}.bytes();
    const Case cases[] = {
        {"before the START reply", {}, true},
        {"before the START reply, on a channel a reconnect opened", {}, true, true},
        {"after the START reply", {started}, true},
        {"in a later step", {started, Reply{.id = wire::fixint(2), .next = "FRONT_OCR"}.bytes()}, true},
        {"after an error reply", {started, errorFrame("busy", "FRONT_SEGMENTATION")}, true},
        {"after a START reply of a newer protocol",
         {Reply{.id = wire::fixint(1), .command = "START", .version = "3.0.0"}.bytes()},
         false},
        {"after FINISHED was named",
         {started, Reply{.id = wire::fixint(2), .command = "FINISH", .next = "FINISHED"}.bytes()},
         false},
        {"after an error reply named PROCESS_FAILED", {started, errorFrame("failed", "PROCESS_FAILED")}, false},
    };
    // Each case uses its own broker and channel but shares the fixture's queue and clock.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A broker of its own with the real start service, which fails a reply of a newer protocol.
        auto ownChannel = std::make_shared<FakeChannel>();
        auto own = KavriServiceBroker::make(KavriNotificationCenter::shared());
        own->setWebSocketClient(ownChannel);
        own->setMessageQueue(queue);
        // The real start service is used, because its failure on a newer protocol version is one
        // of the cases.
        own->registerService(std::make_shared<KavriIdentSessionStartService>(ownChannel));
        // For a reconnect-opened channel, the first connect fails and the plan's first attempt
        // succeeds.
        ownChannel->outcomes = c.openedByReconnect ? std::deque<bool>{false, true} : std::deque<bool>{true};
        own->start(SessionState::START, "ABC-DEFGH", "session-key");
        runUntilIdle();
        if (c.openedByReconnect) {
            // Reaches the plan's first attempt, 1 s after the failure.
            advanceSeconds(1);
            ASSERT_EQ(ownChannel->count("send RECONNECT"), 1u);
        }
        for (const auto& reply : c.replies) ownChannel->deliver(reply);
        runUntilIdle();
        const SessionState before = own->lastState();
        // Popups from earlier steps are cleared so only the close is measured.
        hooks.noConnectionPopups = 0;

        ownChannel->reportNormalClose();
        runUntilIdle();
        // A loss shows one popup, arms the five-attempt plan and clears the state; otherwise
        // nothing changes.
        EXPECT_EQ(hooks.noConnectionPopups, c.loss ? 1 : 0);
        EXPECT_EQ(own->pendingRetryCount(), c.loss ? 5 : 0);
        EXPECT_EQ(own->lastState(), c.loss ? SessionState::NONE : before);
        // Shutting down ends this broker's plan so it cannot connect during later cases.
        own->shutdown();
    }
}

TEST_F(BrokerTest, AnEndedSessionsRetryPlanNeverReconnects) {
    struct Case {
        const char* what;
        bool attemptUnderWay;
        bool newSession;
        // Set when reconnect is called after shutdown.
        bool askedAfterTheEnd = false;  // a return from the background, a step's channel restart
    };
    for (const Case& c : {Case{"aborted while offline", false, false},
                          Case{"aborted while offline, a new session within the back-off", false, true},
                          Case{"aborted while an attempt of the plan was connecting", true, false},
                          Case{"a reconnect asked for after the end", false, false, true}}) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh fixture, paired with TearDown at the end.
        SetUp();
        startSession();
        deliver({.id = wire::fixint(1), .command = "START", .next = "FRONT_SEGMENTATION"});
        loseChannel();  // offline: the plan's first attempt comes 1 s later
        ASSERT_EQ(broker->pendingRetryCount(), 5);
        advanceSeconds(0.5);
        // Twenty successful outcomes mean any attempt that still ran would connect.
        channel->outcomes = std::deque<bool>(20, true);  // the network is back
        if (c.attemptUnderWay) broker->reconnect();      // its outcome comes on a later turn
        // Only calls made after the abort are counted.
        channel->calls.clear();
        broker->shutdown();  // the user's abort
        const int popups = hooks.noConnectionPopups;
        if (c.askedAfterTheEnd) broker->reconnect();
        if (c.newSession) {
            broker->start(SessionState::START, "ABC-DEFGH", "session-key");
            runUntilIdle();
            // The new session makes exactly one connect of its own.
            ASSERT_EQ(channel->count("connect"), 1u);
            ASSERT_EQ(broker->lastState(), SessionState::START);
        }
        // 3 × 31 s covers every attempt of three full plans.
        advanceSeconds(3 * 31);  // past every attempt of three whole plans

        // Only a new session's own connect may appear; no plan attempt runs.
        EXPECT_EQ(channel->count("connect"), c.newSession ? 1u : 0u) << "only a new session's own connect";
        EXPECT_EQ(channel->count("send RECONNECT"), 0u);
        // Only when an attempt was under way at shutdown is its channel closed, once, when it
        // opens.
        EXPECT_EQ(channel->count("disconnect"), c.attemptUnderWay ? 1u : 0u)
            << "a channel opened for the ended session is closed quietly";
        EXPECT_EQ(broker->pendingRetryCount(), 0);
        EXPECT_EQ(hooks.noConnectionPopups, popups);
        // A new session stays in START; otherwise the state remains NONE.
        EXPECT_EQ(broker->lastState(), c.newSession ? SessionState::START : SessionState::NONE);
        TearDown();
    }
}

// MARK: incoming messages

TEST_F(BrokerTest, NewReplyIsProcessedMovesTheStateAndStartsTheNextService) {
    startSession();
    // The command selects the service that processes the reply; the next state selects the service
    // that starts.
    const Reply reply{.id = wire::fixint(4), .command = "SEGMENTATION", .next = "FRONT_OCR"};
    deliver(reply);
    EXPECT_EQ(segmentation->processed, std::vector<std::vector<uint8_t>>{reply.bytes()});
    EXPECT_EQ(broker->lastState(), SessionState::FRONT_OCR);
    EXPECT_EQ(broker->previousState(), SessionState::START);
    EXPECT_EQ(broker->nextState(), SessionState::FRONT_OCR);
    EXPECT_EQ(ocr->starts, std::vector{SessionState::FRONT_OCR});
    // The reply's id is stored as the last response id.
    EXPECT_EQ(broker->lastResponseID(), 4);
    // Entering a new state hides the message view once.
    EXPECT_EQ(posted[Notifications::hideMessageView], 1);
}

TEST_F(BrokerTest, DuplicateRepliesResendOrRestartAsTheirNextStateSays) {
    struct Case {
        std::string next;
        bool resends;
    };
    for (const Case& c :
         {Case{"OCR_CONFIRMATION", true}, Case{"FRONT_OCR", false}, Case{"FRONT_SEGMENTATION", false}}) {
        SetUp();
        startSession();
        deliver({.id = wire::fixint(5), .command = "SEGMENTATION", .next = c.next});
        const auto statesBefore = observer->states;
        // Processed and start counts are summed over the services so a duplicate reaching any of
        // them would show.
        const auto processedBefore = segmentation->processed.size() + ocr->processed.size();
        const size_t startsBefore = ocr->starts.size() + ocrConfirmation->starts.size() + segmentation->starts.size();
        LogCapture log;
        // Same id 5 with a different command: recognized as a duplicate by id alone.
        deliver({.id = wire::fixint(5), .command = "OCR", .next = c.next});
        EXPECT_TRUE(log.contains("ServiceBroker | Duplicate response ID 5, with nextState " + c.next)) << c.next;
        // A duplicate is never processed.
        EXPECT_EQ(segmentation->processed.size() + ocr->processed.size(), processedBefore) << c.next;
        EXPECT_EQ(channel->count("resend"), c.resends ? 1u : 0u) << c.next;
        const size_t starts = ocr->starts.size() + ocrConfirmation->starts.size() + segmentation->starts.size();
        if (c.resends) {
            EXPECT_EQ(observer->states, statesBefore) << c.next;
            EXPECT_EQ(starts, startsBefore) << c.next;
        } else {
            // Re-entering adds one observer report and one service start.
            EXPECT_EQ(observer->states.size(), statesBefore.size() + 1) << c.next;
            EXPECT_EQ(starts, startsBefore + 1) << c.next;
        }
        TearDown();
    }
}

TEST_F(BrokerTest, RepeatedDuplicatesResendAtOnceThenOncePerSecond) {
    startSession();
    deliver({.id = wire::fixint(5), .command = "SEGMENTATION", .next = "OCR_CONFIRMATION"});
    const Reply duplicate{.id = wire::fixint(5), .command = "OCR", .next = "OCR_CONFIRMATION"};

    // A server repeating the id every 10 ms for 3.5 s: resends at 0, 1, 2 and 3 s.
    std::vector<size_t> resendsAtEachSecond;
    // 350 ticks of 10 ms cover 3.5 s; samples at ticks 0, 100, 200 and 300 read the count at 0, 1,
    // 2 and 3 s.
    for (int tick = 0; tick < 350; ++tick) {
        deliver(duplicate);
        if (tick % 100 == 0) resendsAtEachSecond.push_back(channel->count("resend"));
        advanceSeconds(0.01);
    }
    // The first duplicate resends at once, and later ones at most once per second.
    EXPECT_EQ(resendsAtEachSecond, (std::vector<size_t>{1, 2, 3, 4}));
    advanceSeconds(5);
    // Duplicates after the resend at 3 s leave one resend due at 4 s, which sends the fifth.
    EXPECT_EQ(channel->count("resend"), 5u) << "the duplicates after 3 s leave one resend due at 4 s, no more";

    deliver(duplicate);
    // The count goes from 5 to 6.
    EXPECT_EQ(channel->count("resend"), 6u) << "more than 1 s after the last resend";

    // A new reply starts over: its first duplicate resends at once, and the resend deferred for
    // the earlier reply never goes out.
    deliver(duplicate);
    // A new id starts duplicate tracking over.
    deliver({.id = wire::fixint(6), .command = "OCR", .next = "OCR_CONFIRMATION"});
    deliver({.id = wire::fixint(6), .command = "OCR", .next = "OCR_CONFIRMATION"});
    // The duplicate of id 6 resends at once, giving 7.
    EXPECT_EQ(channel->count("resend"), 7u);
    advanceSeconds(2);
    // The resend deferred for id 5 by the duplicate before id 6 is dropped, so the count stays 7.
    EXPECT_EQ(channel->count("resend"), 7u);
}

TEST_F(BrokerTest, EachFrameIsDecodedOnceWhoeverReadsIt) {
    // A broker of its own, with the real start service, which reads its reply's version.
    auto own = KavriServiceBroker::make(KavriNotificationCenter::shared());
    own->setWebSocketClient(channel);
    own->setMessageQueue(queue);
    auto start = std::make_shared<KavriIdentSessionStartService>(channel);
    own->registerService(start);
    channel->outcomes = {true};
    own->start(SessionState::START, "ABC-DEFGH", "session-key");
    runUntilIdle();

    struct Case {
        const char* what;
        std::vector<uint8_t> frame;
        ServiceState startServiceAfter;
    };
    // The reply with a confirmation comes last: it leaves messages on screen, and frames that
    // arrive then are only kept.
    const Case cases[] = {
        {"a reply its service reads", Reply{.id = wire::fixint(1), .command = "START", .version = "3.0.0"}.bytes(),
         ServiceState::FAILURE},
        {"an error reply", errorFrame("broken", "FRONT_SEGMENTATION"), ServiceState::FAILURE},
        {"a reply with a confirmation, read at once",
         Reply{.id = wire::fixint(2), .command = "START", .confirm = 1}.bytes(), ServiceState::SUCCESS},
    };
    for (const auto& c : cases) {
        // buffersDecoded is a running total, so each case reads the difference.
        const uint64_t before = MessagePackDecoder::buffersDecoded();
        channel->deliver(c.frame);
        runUntilIdle();
        // However many parts read a frame, it is decoded only once.
        EXPECT_EQ(MessagePackDecoder::buffersDecoded() - before, 1u) << c.what;
        // The start service's own state after each frame; the error reply leaves it at FAILURE,
        // and the confirm reply moves it to SUCCESS.
        EXPECT_EQ(start->getOwnState(), c.startServiceAfter) << c.what;
    }
}

TEST_F(BrokerTest, WhichRepliesCountAsNew) {
    startSession();
    deliver({.id = wire::fixint(7), .command = "USER_FEEDBACK", .next = "FRONT_SEGMENTATION"});
    // USER_FEEDBACK ids are never stored, so the same id 7 below still counts as new.
    EXPECT_FALSE(broker->lastResponseID()) << "feedback ids are never recorded";
    deliver({.id = wire::fixint(7), .command = "SEGMENTATION", .next = "FRONT_OCR"});
    EXPECT_EQ(segmentation->processed.size(), 1u);
    EXPECT_EQ(broker->lastResponseID(), 7);
    deliver({.id = wire::fixint(0), .command = "OCR", .next = "OCR_CONFIRMATION"});
    // Id 0 is never treated as a duplicate, even right after a recorded id.
    EXPECT_EQ(ocr->processed.size(), 1u) << "id 0 is always new";
    EXPECT_EQ(broker->lastResponseID(), 0);
    // A raw id byte that the message treats as negative.
    deliver({.id = wire::raw({0xff}), .command = "OCR", .next = "OCR_CONFIRMATION"});
    EXPECT_EQ(ocr->processed.size(), 2u) << "negative ids are new";
    // None of these replies caused a resend.
    EXPECT_EQ(channel->count("resend"), 0u);
}

TEST_F(BrokerTest, ReplyWithFeedbackMessagesIsReplayedOnceWithoutThem) {
    startSession();
    // With feedback messages, the reply is held and its first message is shown.
    deliver({.id = wire::fixint(3), .command = "SEGMENTATION", .next = "FRONT_OCR", .feedback = 2});
    EXPECT_EQ(posted[Notifications::showNewMessageView], 1);
    EXPECT_TRUE(segmentation->processed.empty());
    EXPECT_EQ(broker->lastState(), SessionState::START);
    // The next state is known at once, but the state itself moves only after replay.
    EXPECT_EQ(broker->nextState(), SessionState::FRONT_OCR);

    post(Notifications::processNextMessage);
    // The second feedback message is shown; the reply is still held.
    EXPECT_EQ(posted[Notifications::showNewMessageView], 2);
    EXPECT_TRUE(segmentation->processed.empty());

    // After the last message, the reply is replayed once.
    post(Notifications::processNextMessage);
    ASSERT_EQ(segmentation->processed.size(), 1u);
    const WebSocketResponse<EmptyPayload> replayed(segmentation->processed[0], std::make_shared<EmptyPayload>());
    EXPECT_EQ(replayed.id, 3);
    EXPECT_EQ(replayed.nextState, SessionState::FRONT_OCR);
    EXPECT_FALSE(replayed.hasUserMessages());
    // The replay keeps the data map, but it has no user messages.
    EXPECT_TRUE(replayed.hasDataMap());
    const auto data = std::vector<uint8_t>(segmentation->processed[0]);
    // end minus 1 leaves out the literal's terminating null, so the search is for the four letters
    // only.
    EXPECT_EQ(std::search(data.begin(), data.end(), std::begin("full"), std::end("full") - 1), data.end())
        << "the payload is not replayed";
    EXPECT_EQ(broker->lastState(), SessionState::FRONT_OCR);
    EXPECT_EQ(ocr->starts, std::vector{SessionState::FRONT_OCR});
}

TEST_F(BrokerTest, AMessageClosedJustBeforeAnAbortStartsNoStepAfterTheEnd) {
    startSession();
    deliver({.id = wire::fixint(3), .command = "SEGMENTATION", .next = "FRONT_OCR", .feedback = 1});
    // The held frame is kept as lastData.
    ASSERT_TRUE(broker->lastData());
    // The user closes the feedback card: the card lets the queue go on 3 s later.
    platform::DispatchQueue::main().asyncAfter(platform::seconds(3.0), [] {
        KavriNotificationCenter::shared().post(Notifications::processNextMessage, nullptr);
    });
    // The abort comes at 1 s, before the card posts at 3 s.
    advanceSeconds(1);
    // The user aborts: the step loop ends, and the host's shut-down empties the message queue.
    broker->shutdown();
    queue->purgeQueue();
    // The card's post fires after the abort.
    advanceSeconds(3);

    // The queue still reaches its end.
    EXPECT_GE(posted[Notifications::processMessageFinished], 1) << "the queue's end still came";
    // The held frame was dropped, so nothing is processed or started after the abort.
    EXPECT_FALSE(broker->lastData());
    EXPECT_TRUE(segmentation->processed.empty());
    EXPECT_TRUE(ocr->starts.empty()) << "no step starts after the result";
    EXPECT_EQ(broker->lastState(), SessionState::NONE);
}

TEST_F(BrokerTest, ReplyWithConfirmMessagesRunsAtOnceAndAgainOnlyWhenTheUserContinues) {
    // Each pass sets the fixture up fresh: one where the user continues, one where the user
    // rejects.
    for (const bool userContinues : {true, false}) {
        SetUp();
        startSession();
        const Reply reply{.id = wire::fixint(6), .command = "OCR", .next = "OCR_CONFIRMATION", .confirm = 1};
        deliver(reply);
        // A confirm reply is processed at once with the full frame, before the user answers.
        EXPECT_EQ(ocr->processed, std::vector<std::vector<uint8_t>>{reply.bytes()})
            << "processed at once, with the full frame";
        EXPECT_EQ(ocrConfirmation->starts, std::vector{SessionState::OCR_CONFIRMATION});
        // The state does not move until the user continues.
        EXPECT_EQ(broker->lastState(), SessionState::START) << "no state change yet";
        EXPECT_EQ(posted[Notifications::hideMessageView], 1);
        EXPECT_EQ(posted[Notifications::showNewMessageView], 1);

        // processNextMessage means continue; rejectAllNextMessages drops the rest.
        post(userContinues ? Notifications::processNextMessage : Notifications::rejectAllNextMessages);
        if (userContinues) {
            ASSERT_EQ(ocr->processed.size(), 2u);
            // The second pass runs without user messages, so it shows no confirm again.
            EXPECT_FALSE(
                WebSocketResponse<EmptyPayload>(ocr->processed[1], std::make_shared<EmptyPayload>()).hasUserMessages());
            EXPECT_EQ(broker->lastState(), SessionState::OCR_CONFIRMATION);
            // Continuing enters OCR_CONFIRMATION, which starts its service a second time.
            EXPECT_EQ(ocrConfirmation->starts.size(), 2u);
        } else {
            EXPECT_EQ(ocr->processed.size(), 1u);
            EXPECT_EQ(broker->lastState(), SessionState::START);
            EXPECT_EQ(ocrConfirmation->starts.size(), 1u);
            // Rejecting does not post processMessageFinished.
            EXPECT_EQ(posted[Notifications::processMessageFinished], 0);
        }
        TearDown();
    }
}

TEST_F(BrokerTest, FramesArrivingWhileMessagesAreShownWaitAndOnlyTheLatestIsDispatchedInFull) {
    startSession();
    // The feedback message is on screen, so later frames wait.
    deliver({.id = wire::fixint(2), .command = "SEGMENTATION", .next = "FRONT_OCR", .feedback = 1});
    const Reply first{.id = wire::fixint(3), .command = "OCR", .next = "BACK_SEGMENTATION"};
    const Reply second{.id = wire::fixint(4), .command = "OCR", .next = "BACK_OCR", .feedback = 1};
    deliver(first);
    deliver(second);
    EXPECT_TRUE(ocr->processed.empty());
    // Of the frames that waited, only the latest is kept; id 3 is dropped.
    EXPECT_EQ(broker->lastData(), second.bytes());
    post(Notifications::processNextMessage);
    // The kept frame goes through in full: its own message is shown before it runs.
    EXPECT_TRUE(segmentation->processed.empty());
    // The kept frame's own feedback message is shown first.
    EXPECT_EQ(posted[Notifications::showNewMessageView], 2);
    post(Notifications::processNextMessage);
    ASSERT_EQ(ocr->processed.size(), 1u);
    // The frame that ran is id 4, and it moves the state to BACK_OCR.
    EXPECT_EQ(WebSocketResponse<EmptyPayload>(ocr->processed[0], std::make_shared<EmptyPayload>()).id, 4);
    EXPECT_EQ(broker->lastState(), SessionState::BACK_OCR);
}

TEST_F(BrokerTest, ReplyWithFeedbackAndConfirmMessagesShowsTheFeedbackFirst) {
    std::vector<std::string> shown;
    // Registered with this as the observer, so TearDown removes it.
    platform::NotificationCenter::defaultCenter().addObserver(
        this,
        [&shown](const platform::Notification& note) {
            // Messages are classified by their object: a ConfirmMessage counts as confirm,
            // anything else as feedback.
            shown.push_back(std::dynamic_pointer_cast<ConfirmMessage>(note.object) ? "confirm" : "feedback");
        },
        Notifications::showNewMessageView);
    startSession();
    const Reply reply{.id = wire::fixint(6), .command = "OCR", .next = "OCR_CONFIRMATION", .feedback = 1, .confirm = 1};
    deliver(reply);
    // Processed at once, as for a confirm-only reply.
    EXPECT_EQ(ocr->processed, std::vector<std::vector<uint8_t>>{reply.bytes()});
    EXPECT_EQ(ocrConfirmation->starts, std::vector{SessionState::OCR_CONFIRMATION});
    // The feedback message stays up, so the view is not hidden.
    EXPECT_EQ(posted[Notifications::hideMessageView], 0) << "the feedback message is on screen";
    EXPECT_EQ(broker->lastState(), SessionState::START);

    post(Notifications::processNextMessage);
    post(Notifications::processNextMessage);
    // Feedback is shown first, then confirm; continuing after both runs the second pass.
    EXPECT_EQ(shown, (std::vector<std::string>{"feedback", "confirm"}));
    EXPECT_EQ(ocr->processed.size(), 2u);
    EXPECT_EQ(broker->lastState(), SessionState::OCR_CONFIRMATION);
}

TEST_F(BrokerTest, EveryReplyLeavesABreadcrumbAndALogLine) {
    auto breadcrumbs = std::make_shared<BreadcrumbRecorder>();
    // Breadcrumbs are recorded only while this provider is set.
    ExtLog::setProvider(breadcrumbs);
    startSession();
    LogCapture log;
    channel->deliver(errorFrame("no document", "FRONT_SEGMENTATION"));
    runUntilIdle();
    deliver({.id = wire::fixint(1), .command = "SEGMENTATION", .next = "FRONT_OCR", .feedback = 2});
    // The provider is cleared before the checks so nothing else is recorded.
    ExtLog::setProvider(nullptr);
    // Breadcrumbs end with "|" and the level's integer value.
    const auto level = [](ExternalLogLevel l) { return "|" + std::to_string(static_cast<int>(l)); };
    EXPECT_EQ(
        breadcrumbs->breadcrumbs,
        (std::vector<std::string>{
            "WebSockets|<< Received error: 'no document' | Next: FRONT_SEGMENTATION" + level(ExternalLogLevel::error),
            "WebSockets|<< Received SEGMENTATION | Next: FRONT_OCR" + level(ExternalLogLevel::info)}));
    // The log line also includes the message count.
    EXPECT_TRUE(log.contains("WebSockets | << Received SEGMENTATION | Next: FRONT_OCR | Messages count: 2"));
}

TEST_F(BrokerTest, TrackingConfirmationRepliesCountTheSideThatWasConfirmed) {
    struct Case {
        std::string command;
        std::string next;
        std::vector<std::string> events;
    };
    // A count is made only for TRACKING_CONFIRMATION replies naming FRONT_OCR or BACK_OCR.
    const Case cases[] = {
        {"TRACKING_CONFIRMATION", "FRONT_OCR", {"Front Tracking Confirm finished*"}},
        {"TRACKING_CONFIRMATION", "BACK_OCR", {"Back Tracking Confirm finished*"}},
        {"TRACKING_CONFIRMATION", "FRONT_SEGMENTATION", {}},
        {"OCR", "FRONT_OCR", {}},
    };
    for (const Case& c : cases) {
        SetUp();
        startSession();
        AnalyticsCapture analytics;
        deliver({.id = wire::fixint(1), .command = c.command, .next = c.next});
        std::vector<std::string> confirmations;
        // Only tracking-confirm events are compared; others are ignored.
        for (const auto& event : analytics.events()) {
            if (event.find("Tracking Confirm") != std::string::npos) confirmations.push_back(event);
        }
        EXPECT_EQ(confirmations, c.events) << c.command << " " << c.next;
        TearDown();
    }
}

TEST_F(BrokerTest, ErrorReplyMovesTheStateWithoutProcessing) {
    startSession();
    LogCapture log;
    channel->deliver(errorFrame("no document", "FRONT_SEGMENTATION"));
    runUntilIdle();
    // The error text and the next state are logged together.
    EXPECT_TRUE(log.contains("WebSockets | ERROR: no document FRONT_SEGMENTATION"));
    EXPECT_EQ(broker->lastState(), SessionState::FRONT_SEGMENTATION);
    // An error reply moves the state and starts its service without processing anything.
    EXPECT_EQ(segmentation->starts, std::vector{SessionState::FRONT_SEGMENTATION});
    EXPECT_TRUE(segmentation->processed.empty());
    // Error ids are not recorded.
    EXPECT_FALSE(broker->lastResponseID());
    EXPECT_EQ(broker->nextState(), SessionState::NONE) << "error replies leave the next state";
}

TEST_F(BrokerTest, RepeatedStateHidesTheMessageViewOnlyForLiveCameraSteps) {
    struct Case {
        std::string state;
        int hides;
    };
    for (const Case& c :
         {Case{"FRONT_SEGMENTATION", 2}, Case{"BACK_SEGMENTATION", 2}, Case{"FACE_LOOKLEFT_IMAGE_VERIFICATION", 2},
          Case{"FACE_LOOKRIGHT_IMAGE_VERIFICATION", 2}, Case{"FRONT_OCR", 1}}) {
        SetUp();
        startSession();
        deliver({.id = wire::fixint(1), .command = "SEGMENTATION", .next = c.state});
        deliver({.id = wire::fixint(2), .command = "SEGMENTATION", .next = c.state});
        // The first reply hides once; the repeat adds a second hide only for camera states.
        EXPECT_EQ(posted[Notifications::hideMessageView], c.hides) << c.state;
        TearDown();
    }
}

TEST_F(BrokerTest, UndecodableFrameIsANewReplyToStateNone) {
    startSession();
    // Bytes that do not decode as a reply.
    channel->deliver({0xc1, 0x00, 0x13});
    runUntilIdle();
    EXPECT_EQ(broker->lastState(), SessionState::NONE);
    // Treated as a new reply with id 0 that moves the state to NONE.
    EXPECT_EQ(broker->lastResponseID(), 0);
    EXPECT_EQ(posted[Notifications::hideMessageView], 1);
}

TEST_F(BrokerTest, FirstRegisteredServiceWinsAndResetForgetsTheLastId) {
    // Registered after ocr for the same command and state.
    auto late =
        std::make_shared<RecordingService>("Late", std::vector{Command::OCR}, std::vector{SessionState::FRONT_OCR});
    broker->registerService(late);
    startSession();
    deliver({.id = wire::fixint(9), .command = "OCR", .next = "FRONT_OCR"});
    EXPECT_EQ(ocr->processed.size(), 1u);
    EXPECT_TRUE(late->processed.empty());
    EXPECT_TRUE(late->starts.empty());
    // serviceForState returns the first service registered for the state.
    EXPECT_EQ(broker->serviceForState(SessionState::FRONT_OCR), ocr);

    // Reset clears the last id, returns services to INITIAL and sets the request id counter back
    // to 1.
    broker->resetAllServices();
    EXPECT_FALSE(broker->lastResponseID());
    EXPECT_EQ(ocr->getOwnState(), ServiceState::INITIAL);
    EXPECT_EQ(RequestFactory::nextRequestID(), 1);
}

}  // namespace
}  // namespace kavri
