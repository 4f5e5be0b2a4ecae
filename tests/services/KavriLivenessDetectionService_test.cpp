/*
 * Tests the liveness service against a manual clock, fake channel, fake camera and a real data
 * center. A head turn passes through PREPARE_FOR_RUNNING for the configured waiting time, then
 * RUNNING, and two seconds later sends the frame that was newest when RUNNING began, as a
 * look-left or look-right request. The tests then feed verdicts through processResult. The fixture
 * sets the process-wide waiting time to 3000 ms and restores it afterwards. A StateRecorder
 * observer captures every state change from the first start on.
 */
#include "services/KavriLivenessDetectionService.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "SessionFlowFakes.hpp"
#include "StdoutCapture.hpp"
#include "StepServiceFixtures.hpp"
#include "basics/BitmapExtensions.hpp"
#include "kavri/KavriSDK.hpp"
#include "networking/websockets/LookLeftFaceImageVerificationRequest.hpp"
#include "networking/websockets/LookRightFaceImageVerificationRequest.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "platform/media/Jpeg.hpp"

namespace kavri {
namespace {

using namespace test;

// Shorthands for the two head-turn session states, passed to start and expected back on the sent
// requests.
constexpr auto LEFT = SessionState::FACE_LOOKLEFT_IMAGE_VERIFICATION;
constexpr auto RIGHT = SessionState::FACE_LOOKRIGHT_IMAGE_VERIFICATION;

class LivenessDetectionTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        RequestFactory::setSessionKey("key");
        // KavriSDK::shared() is process-wide, so the value is saved here and TearDown puts it
        // back; otherwise later tests would inherit this fixture's waiting time.
        savedWaitingTime_ = KavriSDK::shared().config().getLivenessTurningFaceWaitingTime();
        // 3000 ms makes the prepare phase exactly 3 s, which runHeadTurn and the 2.999 s / 0.001 s
        // boundary checks rely on.
        KavriSDK::shared().config().setLivenessTurningFaceWaitingTime(3000);
        service->addObserver(recorder);
    }
    void TearDown() override {
        KavriSDK::shared().config().setLivenessTurningFaceWaitingTime(savedWaitingTime_);
        ManualClockTest::TearDown();
    }

    void pushFrame(uint64_t identifier) {
        // runUntilIdle lets the work queued by the push run, so the frame is in place before the
        // test goes on.
        dataCenter->pushNewImage(faceFrame(identifier));
        runUntilIdle();
    }
    /// Starts a head turn and lets the prepare phase and the sending delay pass.
    void runHeadTurn(SessionState direction) {
        service->start(direction);
        // Covers the 3000 ms set in SetUp; if that waiting time changes, this helper stops short
        // of RUNNING.
        advanceSeconds(3);
        advanceSeconds(2);
    }
    std::vector<uint8_t> reply(std::string_view command, std::optional<bool> result) const {
        // A nullopt result builds a reply with no verdict payload at all, which the service logs
        // as "nil".
        return stepReply(command, "FACE_LIVENESS", result ? std::optional(verdictPayload(*result)) : std::nullopt);
    }

    // Records each call made on the channel ("purge" and so on) and every request sent, so the
    // tests can count both.
    std::shared_ptr<FakeChannel> channel = std::make_shared<FakeChannel>();
    std::shared_ptr<KavriDataCenter> dataCenter = std::make_shared<KavriDataCenter>();
    std::shared_ptr<FakeCaptureService> camera = std::make_shared<FakeCaptureService>();
    std::shared_ptr<StateRecorder> recorder = std::make_shared<StateRecorder>();
    // Built over the three fakes above; SetUp attaches the recorder to it.
    std::shared_ptr<KavriLivenessDetectionService> service =
        std::make_shared<KavriLivenessDetectionService>(channel, dataCenter, camera);

private:
    // Holds the configured waiting time from before SetUp, for TearDown to restore.
    int64_t savedWaitingTime_ = 0;
};

// Timeline: start at 0 s, still preparing at 2.999 s, RUNNING at 3.000 s, request sent at 5.000 s.
// Frame 2 is the newest at 3.000 s; frame 47 arrives after it and must not be the one sent.
TEST_F(LivenessDetectionTest, HeadTurnPreparesThenTakesTheNewestFrameAndSendsItTwoSecondsLater) {
    pushFrame(1);
    service->start(LEFT);
    // Start switches the camera mode, unfreezes it and selects the front camera, in this order.
    EXPECT_EQ(camera->calls, (std::vector<std::string>{"switchMode", "unfreeze", "switchToFrontCamera"}));
    EXPECT_EQ(recorder->states(), (std::vector{ServiceState::STARTED, ServiceState::PREPARE_FOR_RUNNING}));
    // Start purges the channel once; entering RUNNING purges it a second time.
    EXPECT_EQ(channel->calls, std::vector<std::string>{"purge"});

    advanceSeconds(2.999);
    EXPECT_EQ(service->getOwnState(), ServiceState::PREPARE_FOR_RUNNING);
    pushFrame(2);  // the newest frame when the head-turn screen shows is the one sent
    advanceSeconds(0.001);
    EXPECT_EQ(service->getOwnState(), ServiceState::RUNNING);
    EXPECT_EQ(channel->calls, (std::vector<std::string>{"purge", "purge"}));
    pushFrame(47);  // a quarter head turn later

    LogCapture log;
    advanceSeconds(1.999);
    EXPECT_TRUE(channel->sent.empty());
    advanceSeconds(0.001);
    ASSERT_EQ(channel->sent.size(), 1u);
    auto request = std::dynamic_pointer_cast<const LookLeftFaceImageVerificationRequest>(channel->sent[0]);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->state, LEFT);
    const auto decoded = platform::Jpeg::decode(request->data->image);
    ASSERT_TRUE(decoded);
    // 240 x 320 is the frame at half size, the same 0.5 scale used for the reference pixels below.
    EXPECT_EQ(decoded->pixelWidth(), 240);
    EXPECT_EQ(decoded->pixelHeight(), 320);
    const auto shown = resized(faceFrame(2)->bitmap(), 0.5f)->pixels();
    const auto later = resized(faceFrame(47)->bitmap(), 0.5f)->pixels();
    // JPEG is lossy, so the test compares L1 distances: the decoded image must be closer to
    // half-size frame 2 than to half-size frame 47.
    EXPECT_LT(cv::norm(decoded->pixels(), shown, cv::NORM_L1), cv::norm(decoded->pixels(), later, cv::NORM_L1))
        << "the frame of the moment the head-turn screen showed";
    // The KB figure is integer division by 1024, so it is truncated, and the log line must match
    // the sent bytes exactly.
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{"LivenessDetectionService | Sending LEFT image " +
                                       std::to_string(request->data->image.size() / 1024) + " KB (240 x 320)"});
}

// Runs both turns in order, then starts FACE_LIVENESS. That start sends the LIVE_DETECTION command
// at once and passes straight through RUNNING to STOPPED, leaving the session state at NONE.
TEST_F(LivenessDetectionTest, LeftRightThenLiveness) {
    pushFrame(1);
    runHeadTurn(LEFT);
    recorder->clear();
    service->processResult(reply("LOOKLEFT_IMAGE_VERIFICATION", true));
    EXPECT_EQ(recorder->states(), (std::vector{ServiceState::SUCCESS, ServiceState::WAITING_FOR_INPUT}));

    runHeadTurn(RIGHT);
    ASSERT_EQ(channel->sent.size(), 2u);
    auto right = std::dynamic_pointer_cast<const LookRightFaceImageVerificationRequest>(channel->sent[1]);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->state, RIGHT);
    service->processResult(reply("LOOKRIGHT_IMAGE_VERIFICATION", true));
    EXPECT_EQ(service->getOwnState(), ServiceState::WAITING_FOR_INPUT);

    recorder->clear();
    StdoutCapture out;
    service->start(SessionState::FACE_LIVENESS);
    // This line goes to standard output, not to the log, hence the separate capture.
    EXPECT_NE(out.take().find("LivenessDetectionService: Sending liveness command\n"), std::string::npos);
    EXPECT_EQ(recorder->states(), (std::vector{ServiceState::STARTED, ServiceState::RUNNING, ServiceState::STOPPED}));
    ASSERT_EQ(channel->sent.size(), 3u);
    EXPECT_EQ(channel->sent[2]->content(), "LIVE_DETECTION");
    EXPECT_EQ(sentState(channel->sent[2]), SessionState::FACE_LIVENESS);
    EXPECT_EQ(service->sessionState(), SessionState::NONE);

    LogCapture log;
    // The liveness verdict is only logged; the state stays STOPPED.
    service->processResult(reply("LIVE_DETECTION", true));
    EXPECT_EQ(service->getOwnState(), ServiceState::STOPPED);
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{"LivenessDetectionService | Live detection result: Optional(true)"});
    // Ten more seconds with no new request shows that no timer is left behind after the liveness
    // step.
    advanceSeconds(10);
    EXPECT_EQ(channel->sent.size(), 3u);
}

// Each run resets the service and feeds two verdicts without starting it. The expected states
// depend on the order and value of the verdicts. A false or missing verdict produces no state
// change, but the turn still counts as answered: left() and right() are both true at the end of
// every run.
TEST_F(LivenessDetectionTest, VerdictsInEitherOrder) {
    struct Step {
        std::string_view command;
        std::optional<bool> result;
        std::vector<ServiceState> states;
        std::string line;
    };
    const std::vector<std::vector<Step>> runs = {
        {{"LOOKRIGHT_IMAGE_VERIFICATION",
          true,
          {ServiceState::SUCCESS, ServiceState::RESPONSE_RECEIVED},
          "Right Verification result: Optional(true)"},
         {"LOOKLEFT_IMAGE_VERIFICATION",
          true,
          {ServiceState::SUCCESS, ServiceState::RESPONSE_RECEIVED},
          "Left Verification result: Optional(true)"}},
        {{"LOOKLEFT_IMAGE_VERIFICATION", false, {}, "Left Verification result: Optional(false)"},
         {"LOOKRIGHT_IMAGE_VERIFICATION",
          true,
          {ServiceState::SUCCESS, ServiceState::WAITING_FOR_INPUT},
          "Right Verification result: Optional(true)"}},
        {{"LOOKLEFT_IMAGE_VERIFICATION", std::nullopt, {}, "Left Verification result: nil"},
         {"LOOKRIGHT_IMAGE_VERIFICATION",
          true,
          {ServiceState::SUCCESS, ServiceState::WAITING_FOR_INPUT},
          "Right Verification result: Optional(true)"}},
    };
    for (const auto& run : runs) {
        service->reset();
        EXPECT_FALSE(service->left());
        EXPECT_FALSE(service->right());
        for (const auto& step : run) {
            recorder->clear();
            LogCapture log;
            service->processResult(reply(step.command, step.result));
            EXPECT_EQ(recorder->states(), step.states) << step.line;
            EXPECT_TRUE(log.contains("LivenessDetectionService | " + step.line)) << step.line;
        }
        EXPECT_TRUE(service->left());
        EXPECT_TRUE(service->right());
    }
    service->stop();
    EXPECT_TRUE(service->left()) << "only a reset forgets the turns";
}

// After a verdict for LEFT, a second start for LEFT emits only STARTED, with no prepare phase. The
// picture goes out 2 s later, and only one.
TEST_F(LivenessDetectionTest, TheSameTurnAgainSkipsThePreparePhase) {
    pushFrame(1);
    runHeadTurn(LEFT);
    service->processResult(reply("LOOKLEFT_IMAGE_VERIFICATION", false));
    recorder->clear();
    service->start(LEFT);
    EXPECT_EQ(recorder->states(), std::vector{ServiceState::STARTED});
    // Drains the queued work from the start; the 2 s sending delay counts from here.
    runUntilIdle();
    advanceSeconds(1.999);
    EXPECT_EQ(channel->sent.size(), 1u);
    advanceSeconds(0.001);
    EXPECT_EQ(channel->sent.size(), 2u);
    advanceSeconds(10);
    EXPECT_EQ(channel->sent.size(), 2u) << "one picture per start";
}

TEST_F(LivenessDetectionTest, NoWaitingTimeRunsTheHeadTurnAtOnce) {
    // With a zero waiting time the prepare timer is due at once, so a zero-length advance is
    // enough to reach RUNNING.
    KavriSDK::shared().config().setLivenessTurningFaceWaitingTime(0);
    pushFrame(1);
    service->start(RIGHT);
    advance(platform::Duration::zero());  // due at once, no time needs to pass
    EXPECT_EQ(recorder->states(),
              (std::vector{ServiceState::STARTED, ServiceState::PREPARE_FOR_RUNNING, ServiceState::RUNNING}));
    advanceSeconds(2);
    EXPECT_EQ(channel->sent.size(), 1u);
}

// The waiting time comes from the server: whatever it says, the head turn runs within the hour,
// and no value overflows the clock into running at once.
TEST_F(LivenessDetectionTest, TheServersWaitingTimeIsHeldToAnHour) {
    struct Case {
        int64_t waitMillis;
        double runsAfter;  // seconds
    };
    // -5000 runs at once (0 s). 3,600,000 ms is exactly 3600 s. 3,600,001 ms and the largest int64
    // are both held to 3600 s; the largest value must not wrap around to an early run.
    for (const auto& c : {Case{-5000, 0}, Case{3'600'000, 3600}, Case{3'600'001, 3600},
                          Case{std::numeric_limits<int64_t>::max(), 3600}}) {
        SCOPED_TRACE(c.waitMillis);
        KavriSDK::shared().config().setLivenessTurningFaceWaitingTime(c.waitMillis);
        service->reset();
        pushFrame(1);
        service->start(LEFT);
        // Positive cases check that the state is still PREPARE_FOR_RUNNING 1 ms before the mark
        // and RUNNING at it.
        if (c.runsAfter > 0) {
            advanceSeconds(c.runsAfter - 0.001);
            EXPECT_EQ(service->getOwnState(), ServiceState::PREPARE_FOR_RUNNING);
            advanceSeconds(0.001);
        } else {
            advance(platform::Duration::zero());
        }
        EXPECT_EQ(service->getOwnState(), ServiceState::RUNNING);
        // Stopping and draining keeps one case's pending timers from firing in the next case.
        service->stop();
        runUntilIdle();
    }
}

// A server message stops every step while it shows; the reply that carried it then starts the
// head turn again, which prepares anew and sends its picture once.
TEST_F(LivenessDetectionTest, AHeadTurnStoppedForAMessageSendsOnceWhenStartedAgain) {
    // One frame is pushed for all rounds; reset leaves it available to every restart.
    pushFrame(1);
    // 1.0 s falls inside the 3 s waiting time and 4.0 s inside the 3 to 5 s sending delay. After
    // the stop, 2 s pass: enough for the old timers (due at 3 s or 5 s) to fire if the stop had
    // not cancelled them.
    for (const double stopAfter : {1.0, 4.0}) {  // during the waiting time, during the sending delay
        service->reset();
        channel->sent.clear();
        service->start(LEFT);
        advanceSeconds(stopAfter);
        service->stop();
        advanceSeconds(2);
        recorder->clear();
        // The restart goes through prepare again, so its single picture is due 3 + 2 s later.
        service->start(LEFT);
        EXPECT_EQ(recorder->states(), (std::vector{ServiceState::STARTED, ServiceState::PREPARE_FOR_RUNNING}))
            << stopAfter;
        advanceSeconds(3);
        advanceSeconds(1.999);
        EXPECT_TRUE(channel->sent.empty()) << stopAfter;
        advanceSeconds(0.001);
        advanceSeconds(10);
        ASSERT_EQ(channel->sent.size(), 1u) << stopAfter;
        EXPECT_EQ(channel->sent[0]->content(), "LOOKLEFT_IMAGE_VERIFICATION") << stopAfter;
    }
}

TEST_F(LivenessDetectionTest, NothingIsSentWithoutAFrameOrAfterAStop) {
    // No frame: the head-turn screen stays until the server or a stop moves on.
    service->start(LEFT);
    // Without any frame the service stays RUNNING for 10 s and sends nothing.
    advanceSeconds(10);
    EXPECT_EQ(service->getOwnState(), ServiceState::RUNNING);
    EXPECT_TRUE(channel->sent.empty());

    pushFrame(1);
    struct Case {
        double stopAfter;  // seconds after the start
        const char* when;
    };
    for (const Case& c : {Case{1, "during the waiting time"}, Case{4, "during the sending delay"}}) {
        service->reset();
        channel->calls.clear();
        service->start(RIGHT);
        advanceSeconds(c.stopAfter);
        service->stop();
        recorder->clear();
        advanceSeconds(10);
        EXPECT_TRUE(channel->sent.empty()) << c.when;
        EXPECT_TRUE(recorder->states().empty()) << c.when;
        // Stopped at 1 s, before RUNNING at 3 s, only the start's purge happens (1). Stopped at 4
        // s, the RUNNING purge has already happened (2). The stop itself adds no purge.
        EXPECT_EQ(channel->count("purge"), c.stopAfter < 3 ? 1u : 2u)
            << c.when << ": a stopped step purges no other step's requests";
        EXPECT_EQ(service->sessionState(), SessionState::NONE);
    }
}

}  // namespace
}  // namespace kavri
