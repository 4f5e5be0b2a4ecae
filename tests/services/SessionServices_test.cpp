/*
 * Tests the session step services (start, processing, process failed, finish) and the background
 * service, using the fake channel and hook counters on a manual clock. Work the channel or the
 * services queue on the main dispatch queue runs only inside runUntilIdle() or advanceSeconds(),
 * so tests can check state before and after a turn. The hooks are installed for each test and
 * removed before the clock fixture tears down. BackgroundTest first starts a broker with one
 * recording step in FRONT_OCR over a connected channel, then builds the background service. That
 * service reacts to the app's lifecycle notifications only while enabled.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SessionFlowFakes.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "networking/KavriPriorityMessageQueue.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/Application.hpp"
#include "services/KavriIdentSessionFinishService.hpp"
#include "services/KavriIdentSessionStartService.hpp"
#include "services/KavriProcessFailedService.hpp"
#include "services/KavriProcessingDataService.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/ServiceStateActivationHandler.hpp"
#include "services/system/KavriBackgroundService.hpp"

namespace kavri {
namespace {

using namespace test;

// Every capture-service method is mocked; wrapped in StrictMock, any call without an expectation
// fails the test.
class MockCaptureService : public KavriCaptureServiceProtocol {
public:
    MOCK_METHOD(void, receive, (const std::shared_ptr<KavriImage>&), (override));
    MOCK_METHOD(ImageResolutionMode, currentImageResolutionMode, (), (override));
    MOCK_METHOD(void, switchMode, (ImageResolutionMode), (override));
    MOCK_METHOD(void, start, (const PreviewView&), (override));
    MOCK_METHOD(KavriCameraDimensions, currentCameraDimensions, (), (override));
    MOCK_METHOD(void, ignoreFocusCheck, (), (override));
    MOCK_METHOD(void, forceFocusCheck, (), (override));
    MOCK_METHOD(void, freeze, (), (override));
    MOCK_METHOD(void, unfreeze, (), (override));
    MOCK_METHOD(void, switchToFrontCamera, (), (override));
    MOCK_METHOD(void, switchToRearCamera, (), (override));
    MOCK_METHOD(void, stop, (), (override));
    MOCK_METHOD(bool, isFlashlightActive, (), (override));
    MOCK_METHOD(void, setFlashlight, (bool), (override));
    MOCK_METHOD(float, cameraAngle, (), (override));
    MOCK_METHOD(void, captureCurrentFrame, (), (override));
};

class SessionServicesTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        hooks.install();
    }
    void TearDown() override {
        HookCounts::uninstall();
        ManualClockTest::TearDown();
    }

    HookCounts hooks;
    std::shared_ptr<FakeChannel> channel = std::make_shared<FakeChannel>();
    std::shared_ptr<StateRecorder> recorder = std::make_shared<StateRecorder>();
};

// The state passed to start() is ignored for the request: START is always sent in state START, and
// the step stays INITIAL until a reply arrives.
TEST_F(SessionServicesTest, SessionStartSendsStartInStateStartWhateverItIsStartedWith) {
    KavriIdentSessionStartService service(channel);
    RequestFactory::setSessionKey("key");
    service.start(SessionState::FRONT_OCR);
    ASSERT_EQ(channel->sent.size(), 1u);
    EXPECT_EQ(channel->sent[0]->content(), "START");
    EXPECT_EQ(sentState(channel->sent[0]), SessionState::START);
    EXPECT_EQ(service.getOwnState(), ServiceState::INITIAL);
}

// Only the major part is compared with the local 2: 3.0.0 and 10.0.0 fail, the latter showing a
// numeric rather than text comparison; a smaller major, fewer parts or an unreadable version all
// succeed.
TEST_F(SessionServicesTest, OnlyAGreaterServerMajorVersionFails) {
    struct Case {
        std::string version;
        ServiceState result;
    };
    for (const Case& c : {Case{"3.0.0", ServiceState::FAILURE}, Case{"2.99.1", ServiceState::SUCCESS},
                          Case{"1.0", ServiceState::SUCCESS}, Case{"beta", ServiceState::SUCCESS},
                          Case{"10.0.0", ServiceState::FAILURE}}) {
        // A fresh service per case, so no state from an earlier reply carries over.
        KavriIdentSessionStartService service(channel);
        LogCapture log;
        service.processResult(Reply{.command = "START", .next = "FRONT_SEGMENTATION", .version = c.version}.bytes());
        EXPECT_EQ(service.getOwnState(), c.result) << c.version;
        EXPECT_TRUE(log.contains("WebSockets | Local version: 2.10.0 Backend version: " + c.version)) << c.version;
    }
    KavriIdentSessionStartService service(channel);
    {
        using namespace wire;
        // A reply without a version is compared as if it held the local version, and so succeeds.
        service.processResult(map(1) + kv("id", fixint(1)));
    }
    EXPECT_EQ(service.getOwnState(), ServiceState::SUCCESS) << "no version: our own";
}

TEST_F(SessionServicesTest, UpgradeNeededEndsTheFlowOnceAfterTheDispatch) {
    // The whole START step through the broker, with the end of the flow observed as the
    // orchestrator registers it: on a later turn of the main queue, free to shut the broker down.
    auto broker = KavriServiceBroker::make(KavriNotificationCenter::shared());
    broker->setWebSocketClient(channel);
    auto service = std::make_shared<KavriIdentSessionStartService>(channel);
    broker->registerService(service);
    int ends = 0;
    // The handler reacts to FAILURE by scheduling the closure on the main queue rather than
    // calling it inside the state change, so shutting the broker down from it is allowed.
    service->addObserver(std::make_shared<ServiceStateActivationHandler>(
        ServiceState::FAILURE,
        [&] {
            ++ends;
            broker->shutdown();
        },
        &platform::DispatchQueue::main()));
    channel->outcomes = {true};
    // The connect outcome and the START request only take effect once the queue runs.
    broker->start(SessionState::START, "ABC-DEFGH", "key");
    runUntilIdle();
    ASSERT_EQ(channel->sent.size(), 1u);
    EXPECT_EQ(channel->sent[0]->content(), "START");

    channel->deliver(Reply{.command = "START", .next = "FRONT_SEGMENTATION", .version = "3.0.0"}.bytes());
    // Right after delivery the failure is recorded but the queued closure has not run yet.
    EXPECT_EQ(ends, 0);
    runUntilIdle();
    EXPECT_EQ(ends, 1);
    // Shutdown stops the step and detaches every listener from the channel.
    EXPECT_EQ(service->getOwnState(), ServiceState::STOPPED);
    EXPECT_TRUE(channel->listeners.empty());
}

TEST_F(SessionServicesTest, ProcessingSendsFinishOnlyWhenTheScreenProceeds) {
    auto camera = std::make_shared<testing::StrictMock<MockCaptureService>>();
    KavriProcessingDataService service(channel, camera);
    service.addObserver(recorder);
    // Starting the processing step sends nothing; FINISH waits for proceed().
    service.start(SessionState::PROCESSING_DATA);
    EXPECT_TRUE(channel->sent.empty());
    EXPECT_EQ(recorder->states(), std::vector{ServiceState::STARTED});

    // proceed() stops the camera exactly once, sends FINISH in state PROCESSING_DATA and stops the
    // step.
    EXPECT_CALL(*camera, stop()).Times(1);
    LogCapture log;
    service.proceed();
    ASSERT_EQ(channel->sent.size(), 1u);
    EXPECT_EQ(channel->sent[0]->content(), "FINISH");
    EXPECT_EQ(sentState(channel->sent[0]), SessionState::PROCESSING_DATA);
    EXPECT_EQ(service.getOwnState(), ServiceState::STOPPED);
    EXPECT_TRUE(log.contains("ProcessingDataService | Proceeded"));
}

TEST_F(SessionServicesTest, ProcessFailedShowsTheFailureScreenAndEndsTheLoopButWaitsForTheButton) {
    KavriProcessFailedService service(channel);
    service.addObserver(recorder);
    // Start goes straight through STARTED to STOPPED and asks to finish the process once; the
    // final result stays unreported even after 5 s, because it waits for the failure screen's
    // button.
    service.start(SessionState::PROCESS_FAILED);
    EXPECT_EQ(recorder->states(), (std::vector{ServiceState::STARTED, ServiceState::STOPPED}));
    EXPECT_EQ(hooks.finishProcess, 1);
    advanceSeconds(5);
    EXPECT_TRUE(hooks.finalized.empty());
}

TEST_F(SessionServicesTest, FinishWithOrWithoutTheFinishScreen) {
    for (const bool showScreen : {true, false}) {
        // The hook counters are shared across iterations, so each pass starts them from zero.
        hooks.finishProcess = 0;
        hooks.finalized.clear();
        hooks.showFinishScreen = showScreen;
        KavriIdentSessionFinishService service(channel);
        auto seen = std::make_shared<StateRecorder>();
        service.addObserver(seen);
        service.start(SessionState::FINISHED);
        EXPECT_EQ(hooks.finishProcess, 1);
        if (showScreen) {
            EXPECT_EQ(seen->states(), (std::vector{ServiceState::STARTED, ServiceState::STOPPED}));
            advanceSeconds(5);
            EXPECT_TRUE(hooks.finalized.empty()) << "the finish screen's button reports";
        } else {
            // Without the finish screen the step never reports STARTED, and finalize(true) follows
            // on a 0.1 s timer: nothing at 0.09 s, the call once the clock reaches 0.10 s.
            EXPECT_EQ(seen->states(), std::vector{ServiceState::STOPPED});
            advanceSeconds(0.09);
            EXPECT_TRUE(hooks.finalized.empty());
            advanceSeconds(0.01);
            EXPECT_EQ(hooks.finalized, std::vector{true});
        }
    }
}

// MARK: background handling

class BackgroundTest : public SessionServicesTest {
protected:
    // The broker is connected and its step running before the background service exists, and the
    // channel's call log is cleared so tests see only the calls they cause.
    void SetUp() override {
        SessionServicesTest::SetUp();
        broker = KavriServiceBroker::make(KavriNotificationCenter::shared());
        broker->setWebSocketClient(channel);
        broker->registerService(step);
        channel->outcomes = {true};
        broker->start(SessionState::FRONT_OCR, "ABC-DEFGH", "key");
        runUntilIdle();
        channel->calls.clear();
        background = std::make_unique<KavriBackgroundService>(channel, *broker);
    }
    void TearDown() override {
        // The background service goes first so that it stops observing before the hooks and clock
        // it uses are torn down.
        background.reset();
        SessionServicesTest::TearDown();
    }
    // Runs the queue after posting so that work the notification schedules is done before the test
    // checks.
    void post(const platform::NotificationName& name) {
        platform::NotificationCenter::defaultCenter().post(name);
        runUntilIdle();
    }
    /// Away for `seconds` and back; the number of reconnect attempts it caused.
    size_t awayAndBack(double seconds) {
        const size_t before = channel->count("connect");
        post(platform::Application::didEnterBackgroundNotification);
        advanceSeconds(seconds);
        post(platform::Application::didBecomeActiveNotification);
        return channel->count("connect") - before;
    }

    // A step that claims FRONT_OCR, so the broker's start in that state reaches it.
    std::shared_ptr<RecordingService> step =
        std::make_shared<RecordingService>("OCR", std::vector{Command::OCR}, std::vector{SessionState::FRONT_OCR});
    std::shared_ptr<KavriServiceBroker> broker;
    std::unique_ptr<KavriBackgroundService> background;
};

// Timeout 30: away 29 or 29.9 s reconnects without a popup, 30 s is already timed out, as is 95 s;
// a timeout of 0 or below times out even with no time away. The logged duration is truncated, so
// 29.9 logs 29.
TEST_F(BackgroundTest, ReturnBeforeTheTimeoutReconnectsAndFromItShowsThePopup) {
    struct Case {
        int64_t timeout;
        double away;
        bool popup;
    };
    for (const Case& c : {Case{30, 29, false}, Case{30, 29.9, false}, Case{30, 30, true}, Case{30, 95, true},
                          Case{0, 0, true}, Case{-1, 0, true}}) {
        hooks.sessionTimeout = c.timeout;
        hooks.sessionTimeoutPopups = 0;
        // Enabled again each pass; repeated enabling registers only once, as the next test shows.
        background->enable();
        // Gives the reconnect attempt a successful outcome.
        channel->outcomes = {true};
        LogCapture log;
        const size_t attempts = awayAndBack(c.away);
        EXPECT_EQ(hooks.sessionTimeoutPopups, c.popup ? 1 : 0) << c.timeout << " " << c.away;
        EXPECT_EQ(attempts, c.popup ? 0u : 1u) << c.timeout << " " << c.away;
        EXPECT_TRUE(log.contains("KavriBackgroundService | Background duration: " +
                                 std::to_string(static_cast<int64_t>(c.away))));
    }
}

// Two enables still give one disconnect. The step is stopped, but the broker keeps FRONT_OCR as
// its last state, and a quiet close shows no connection popup.
TEST_F(BackgroundTest, EnteringTheBackgroundClosesTheChannelQuietlyAndStopsTheServices) {
    background->enable();
    background->enable();
    post(platform::Application::didEnterBackgroundNotification);
    EXPECT_EQ(channel->count("disconnect"), 1u) << "one registration however often enabled";
    EXPECT_EQ(step->getOwnState(), ServiceState::STOPPED);
    EXPECT_EQ(broker->lastState(), SessionState::FRONT_OCR);
    EXPECT_EQ(hooks.noConnectionPopups, 0);
}

// Notifications posted before enable() or after disable() cause no channel call and leave the step
// running.
TEST_F(BackgroundTest, OffBeforeEnableAndAfterDisable) {
    post(platform::Application::didEnterBackgroundNotification);
    background->enable();
    background->disable();
    post(platform::Application::didEnterBackgroundNotification);
    post(platform::Application::didBecomeActiveNotification);
    EXPECT_TRUE(channel->calls.empty());
    EXPECT_EQ(step->getOwnState(), ServiceState::STARTED);
}

// With no background phase recorded there is nothing to time, so only one log message is written.
TEST_F(BackgroundTest, BecomingActiveWithoutABackgroundPhaseOnlyLogs) {
    background->enable();
    LogCapture log;
    post(platform::Application::didBecomeActiveNotification);
    EXPECT_EQ(log.messages(), std::vector<std::string>{"KavriBackgroundService | App did become active!"});
    EXPECT_TRUE(channel->calls.empty());
    EXPECT_EQ(hooks.sessionTimeoutPopups, 0);
}

TEST_F(BackgroundTest, TimeTheSystemSleptCountsAsTimeAway) {
    struct Case {
        double awake;
        int64_t sleptSeconds;
        bool popup;
    };
    // Session timeout 30 s: the monotonic reading moves only while awake.
    for (const Case& c : {Case{1, 3600, true}, Case{0, 30, true}, Case{5, 20, false}}) {
        hooks.sessionTimeout = 30;
        hooks.sessionTimeoutPopups = 0;
        background->enable();
        channel->outcomes = {true};
        LogCapture log;
        const size_t before = channel->count("connect");
        post(platform::Application::didEnterBackgroundNotification);
        advanceSeconds(c.awake);
        // Moves time that the monotonic reading does not see, so the service's duration must
        // include system sleep for these cases to pass.
        clock->sleepSystem(std::chrono::seconds(c.sleptSeconds));
        post(platform::Application::didBecomeActiveNotification);
        EXPECT_EQ(hooks.sessionTimeoutPopups, c.popup ? 1 : 0) << c.awake << " " << c.sleptSeconds;
        EXPECT_EQ(channel->count("connect") - before, c.popup ? 0u : 1u) << c.awake << " " << c.sleptSeconds;
        EXPECT_TRUE(log.contains("KavriBackgroundService | Background duration: " +
                                 std::to_string(static_cast<int64_t>(c.awake) + c.sleptSeconds)));
    }
}

// Each pass is 10 s away by the monotonic clock; a wall-clock jump of one hour back or forward
// changes neither the popup nor the reconnect, giving two attempts in all.
TEST_F(BackgroundTest, WallClockSetBackOrForwardDoesNotChangeTheTimeAway) {
    background->enable();
    for (const int64_t shiftMillis : {-3'600'000, 3'600'000}) {
        hooks.sessionTimeoutPopups = 0;
        channel->outcomes = {true};
        post(platform::Application::didEnterBackgroundNotification);
        advanceSeconds(10);
        clock->setWallMillis(clock->wallMillis() + shiftMillis);
        post(platform::Application::didBecomeActiveNotification);
        EXPECT_EQ(hooks.sessionTimeoutPopups, 0) << shiftMillis;
    }
    EXPECT_EQ(channel->count("connect"), 2u);
}

}  // namespace
}  // namespace kavri
