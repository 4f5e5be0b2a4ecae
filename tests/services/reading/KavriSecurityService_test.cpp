/*
 * Checks the security-feature step. Start turns the torch on, or off when the configuration says
 * so, and restarts the tracker on a kept segmentation picture when the tracker is not running.
 * Each tracked frame is then sent at half size, as the whole frame or a crop, at most one every 50
 * ms. The first tracked frame starts a countdown: the server's length, held to an hour, with 30
 * after reset. When it ends the step waits for input, and a 60-second watchdog restarts the
 * channel on the main queue. If nothing tracked went out, a one-time fallback after 15 seconds
 * sends the kept picture. WatchedSecurityService records restarts and can pause between encoding
 * and sending. The fixture rebuilds everything per table case on one manual clock.
 */
#include "services/KavriSecurityService.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <limits>

#include "AnalyticsCapture.hpp"
#include "ReadingStepFakes.hpp"
#include "WireBytes.hpp"
#include "kavri/KavriSDK.hpp"
#include "networking/websockets/core/RequestFactory.hpp"

namespace kavri::test {
namespace {

using S = ServiceState;
using platform::milliseconds;

/// Records the watchdog's channel restarts instead of reaching the process's broker.
class WatchedSecurityService final : public KavriSecurityService {
public:
    using KavriSecurityService::KavriSecurityService;
    /// Per restart: whether it ran on the main queue. Shared so that it outlives the service.
    std::shared_ptr<std::vector<bool>> restarts = std::make_shared<std::vector<bool>>();
    /// Runs on the send queue once a frame is encoded, before it is sent.
    std::function<void()> afterEncoding;

protected:
    // Records the restart instead of restarting, noting whether it ran on the main thread.
    void restartChannel() override { restarts->push_back(platform::isMainThread()); }
    std::optional<std::vector<uint8_t>> encodeFrame(const std::shared_ptr<KavriImage>& image,
                                                    const std::shared_ptr<Corners>& corners,
                                                    bool isFullFrame) override {
        // Encodes through the base class, then runs the hook, so a test can hold the send queue
        // between encoding and sending.
        auto jpeg = KavriSecurityService::encodeFrame(image, corners, isFullFrame);
        if (afterEncoding) afterEncoding();
        return jpeg;
    }
};

/// The server's verdict on the step.
Bytes verdict(bool security) {
    using namespace wire;
    // A three-entry map with no id, carrying the server's verdict in data.security.
    return map(3) + kv("command", str("SECURITY_FEATURE")) + kv("next_state", str("NONE")) +
           kv("data", map(1) + kv("security", boolean(security)));
}

/// The kept segmentation picture is 352 x 625 (the frame's 1080 x 1920 scaled to width 352).
constexpr float kSentWidth = 352, kSentHeight = 625;

class SecurityServiceTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        build();
    }
    /// A fresh service and fakes on the same clock, for the next case of a table.
    void rebuild() {
        // Stopping the old service and draining the queue keeps its pending work from reaching the
        // new fakes.
        if (service) service->stop();
        runUntilIdle();
        build();
    }
    void build() {
        sender = std::make_shared<RecordingSender>();
        tracker = std::make_shared<FakeTrackingService>();
        states = std::make_shared<StateRecorder>();
        capture = std::make_shared<FakeCaptureService>();
        capture->timed = true;
        auto dataCenter = std::make_shared<KavriDataCenter>();
        segmentation = std::make_shared<KavriSegmentationService>(sender, dataCenter, capture);
        classification = std::make_shared<KavriClassificationService>(sender, segmentation, capture);
        service = std::make_shared<WatchedSecurityService>(sender, dataCenter, segmentation, classification, capture,
                                                           tracker);
        service->addObserver(states);
        RequestFactory::setSessionKey("SESSION");

        // The segmentation record carries the 352 × 625 size. Some cases remove it to show the
        // tracker then is not started.
        auto record = std::make_shared<SegmentationResultData>(1, 0, 0, 0, static_cast<int>(kSentWidth),
                                                               static_cast<int>(kSentHeight));
        classification->result->setSegmentationResult(record);
        // Every test starts with the front picture kept at the usual corners.
        keep(SessionState::FRONT_SEGMENTATION, sentCorners());
    }
    void TearDown() override {
        service->stop();
        auto& config = KavriSDK::shared().config();
        // The SDK configuration is process-wide, so both flags go back to their defaults for the
        // next test.
        config.isFullFrameForSecurityFeature = true;
        config.shouldDisableFlashlightDuringSecurityFeature = false;
        ManualClockTest::TearDown();
    }

    static std::shared_ptr<Corners> sentCorners() { return documentCorners(kSentWidth / 1080.0f); }
    /// The kept corners in the frame's pixels.
    static std::shared_ptr<Corners> frameCorners() {
        // x and y scale separately: 1080 / 352 across and 1920 / 625 = 3.072 down.
        return sentCorners()->multipliedBy(1080.0f / kSentWidth, 1920.0f / kSentHeight);
    }
    void keep(SessionState side, std::shared_ptr<Corners> corners) {
        segmentation->setDocumentImage(side, std::make_shared<DocumentImageReference>(
                                                 documentFrame().image, std::move(corners),
                                                 static_cast<int>(kSentWidth), static_cast<int>(kSentHeight)));
    }
    /// A tracked frame: the 400 x 250 target doubled at (100, 300), i.e. (100, 300) ... (898, 798).
    static std::shared_ptr<KavriTrackingResult> tracked(bool success = true) {
        return trackedResult(success, 2, 100, 300, documentFrame().image);
    }
    std::vector<SentMessage> sent() const {
        std::vector<SentMessage> messages;
        for (const auto& bytes : sender->sentBytes()) messages.emplace_back(bytes);
        return messages;
    }
    void deliver(const std::shared_ptr<KavriTrackingResult>& result) {
        tracker->deliver(result);
        runUntilIdle();
    }
    static void expectCorners(const std::array<float, 8>& actual, const std::array<float, 8>& expected) {
        for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-2) << i;
    }

    std::shared_ptr<RecordingSender> sender;
    std::shared_ptr<FakeCaptureService> capture;
    std::shared_ptr<FakeTrackingService> tracker;
    std::shared_ptr<KavriSegmentationService> segmentation;
    std::shared_ptr<KavriClassificationService> classification;
    std::shared_ptr<WatchedSecurityService> service;
    std::shared_ptr<StateRecorder> states;
};

TEST_F(SecurityServiceTest, StartPutsTheTrackerOnTheKeptFrontPictureAndSwitchesTheTorchOn) {
    service->start(SessionState::FRONT_SECURITY_FEATURE);
    EXPECT_EQ(states->states(), (std::vector<S>{S::STARTED, S::RUNNING}));
    // Focus checks are ignored, then the mode switches and the torch goes on, all at once.
    EXPECT_EQ(capture->calls, (std::vector<std::string>{"ignoreFocusCheck@0", "switchMode@0", "torchOn@0"}));
    ASSERT_EQ(tracker->starts.size(), 1u);
    EXPECT_EQ(tracker->starts[0].image, documentFrame().image);
    // The tracker is given the kept corners converted to frame pixels.
    expectCorners(tracker->starts[0].corners.array(), frameCorners()->array());
    EXPECT_EQ(tracker->listenerCount(), 1u);

    service->stop();
    // stop() removes the listener, stops the tracker and turns the torch off.
    EXPECT_EQ(tracker->listenerCount(), 0u);
    EXPECT_FALSE(tracker->active);
    EXPECT_FALSE(capture->torch);

    // With this flag the last camera call of the start is torchOff.
    KavriSDK::shared().config().shouldDisableFlashlightDuringSecurityFeature = true;
    capture->calls.clear();
    service->start(SessionState::FRONT_SECURITY_FEATURE);
    EXPECT_EQ(capture->calls.back(), "torchOff@0");
}

TEST_F(SecurityServiceTest, TrackerStartDependsOnTheKeptPictures) {
    struct Case {
        const char* what;
        SessionState state;
        std::shared_ptr<Corners> front;  // null: no front entry
        bool withBack;
        bool withRecord;
        bool trackerRunning;
        std::optional<int> startedOn;  // 0 front picture corners, 1 back picture corners
    };
    const Case cases[] = {
        {"front", SessionState::FRONT_SECURITY_FEATURE, sentCorners(), true, true, false, 0},
        {"back step still starts on the front", SessionState::BACK_SECURITY_FEATURE, sentCorners(), true, true, false,
         0},
        {"front without document: back", SessionState::FRONT_SECURITY_FEATURE, std::make_shared<Corners>(), true, true,
         false, 1},
        {"front without document, no back", SessionState::FRONT_SECURITY_FEATURE, std::make_shared<Corners>(), false,
         true, false, std::nullopt},
        {"no segmentation record", SessionState::FRONT_SECURITY_FEATURE, sentCorners(), true, false, false,
         std::nullopt},
        {"tracker still running", SessionState::FRONT_SECURITY_FEATURE, sentCorners(), true, true, true, std::nullopt},
    };
    // The back corners are half the front's, so the corners passed to the tracker show which
    // picture it started on.
    const auto backSent = sentCorners()->multipliedBy(0.5f);
    for (const auto& c : cases) {
        rebuild();
        keep(SessionState::FRONT_SEGMENTATION, c.front);
        if (c.withBack) keep(SessionState::BACK_SEGMENTATION, backSent);
        // Without the segmentation record the tracker is never started.
        if (!c.withRecord) classification->result->setSegmentationResult(nullptr);
        tracker->active = c.trackerRunning;

        service->start(c.state);
        // A listener is added in every case, whether or not the tracker starts.
        EXPECT_EQ(tracker->listenerCount(), 1u) << c.what;
        if (!c.startedOn) {
            EXPECT_TRUE(tracker->starts.empty()) << c.what;
        } else {
            ASSERT_EQ(tracker->starts.size(), 1u) << c.what;
            const auto expected = (*c.startedOn == 0 ? sentCorners() : backSent)
                                      ->multipliedBy(1080.0f / kSentWidth, 1920.0f / kSentHeight);
            expectCorners(tracker->starts[0].corners.array(), expected->array());
        }
        // Focus checks are switched off only when start() itself starts the tracker.
        EXPECT_EQ(std::count(capture->calls.begin(), capture->calls.end(), "ignoreFocusCheck@0"),
                  c.trackerRunning ? 0 : 1)
            << c.what;
        service->stop();
        runUntilIdle();
    }
}

TEST_F(SecurityServiceTest, TrackedFramesGoOutAtHalfSizeAsWholeFrameOrCrop) {
    struct Case {
        bool fullFrame;
        int width, height;
        std::array<float, 8> corners;
    };
    const Case cases[] = {
        // The whole frame, with the tracked corners halved.
        {true, 540, 960, {50, 150, 449, 150, 449, 399, 50, 399}},
        // The corners' bounding box (798 x 498), halved, with the corners relative to it.
        {false, 399, 249, {0, 0, 399, 0, 399, 249, 0, 249}},
    };
    for (const auto& c : cases) {
        rebuild();
        KavriSDK::shared().config().isFullFrameForSecurityFeature = c.fullFrame;
        service->start(SessionState::FRONT_SECURITY_FEATURE);
        // The frame goes out a quarter of a millisecond after a known whole millisecond: the
        // timestamp keeps that fraction.
        ASSERT_EQ((clock->now().time_since_epoch() % std::chrono::milliseconds(1)).count(), 0);
        clock->setWallMillis(1'700'000'000'123ULL);
        // Wall time 1'700'000'000'123 ms plus 250 µs gives the expected timestamp of …123.25.
        clock->setNow(clock->now() + std::chrono::microseconds(250));
        deliver(tracked());
        ASSERT_EQ(sender->sentBytes().size(), 1u);
        const auto message = sent()[0];
        EXPECT_EQ(message.text("command"), "SECURITY_FEATURE");
        EXPECT_EQ(message.text("state"), "FRONT_SECURITY_FEATURE");
        EXPECT_EQ(message.dataKeys(), (std::vector<std::string>{"image", "corners", "timestamp"}));
        EXPECT_EQ(message.data("timestamp").as<double>(), 1'700'000'000'123.25);
        // Back to a whole millisecond for the next case.
        clock->setNow(clock->now() + std::chrono::microseconds(750));
        const auto jpeg = jpegFacts(message.image());
        EXPECT_EQ(jpeg.width, c.width);
        EXPECT_EQ(jpeg.height, c.height);
        EXPECT_NEAR(jpeg.quality, 60, 1.5);
        expectCorners(message.corners(), c.corners);
        service->stop();
    }
}

// At 30 ms the next frame is dropped; at 60 ms, past the 50 ms gap, it goes out.
TEST_F(SecurityServiceTest, AtMostOneFrameEveryFiftyMilliseconds) {
    service->start(SessionState::FRONT_SECURITY_FEATURE);
    deliver(tracked());
    advance(milliseconds(30));
    deliver(tracked());
    EXPECT_EQ(sender->sentBytes().size(), 1u);
    advance(milliseconds(30));
    deliver(tracked());
    EXPECT_EQ(sender->sentBytes().size(), 2u);
}

TEST_F(SecurityServiceTest, LostTrackingSendsTheWholeFrameOnlyWithFullFramesOn) {
    for (const bool fullFrame : {true, false}) {
        rebuild();
        KavriSDK::shared().config().isFullFrameForSecurityFeature = fullFrame;
        service->start(SessionState::FRONT_SECURITY_FEATURE);
        // A failed tracking result with a frame is sent whole and without corners only when full
        // frames are on.
        deliver(tracked(false));
        // A failed result without a frame sends nothing in either mode.
        deliver(trackedResult(false, 2, 100, 300, nullptr));
        if (!fullFrame) {
            EXPECT_TRUE(sender->sentBytes().empty());
        } else {
            ASSERT_EQ(sender->sentBytes().size(), 1u);
            const auto message = sent()[0];
            EXPECT_EQ(message.dataKeys(), (std::vector<std::string>{"image", "timestamp"}));
            EXPECT_EQ(jpegFacts(message.image()).width, 540);
        }
        EXPECT_FALSE(service->isCountdownActive()) << "only a tracked frame starts the countdown";
        service->stop();
    }
}

TEST_F(SecurityServiceTest, FallbackSendsTheKeptPictureOfTheSideOnceAfterFifteenSeconds) {
    // The back picture is kept with half the front's corners, so its corners in the message show
    // which side was sent.
    keep(SessionState::BACK_SEGMENTATION, sentCorners()->multipliedBy(0.5f));
    service->start(SessionState::BACK_SECURITY_FEATURE);
    // 14999 ms sends nothing and 15000 ms sends one message.
    advance(milliseconds(14999));
    EXPECT_TRUE(sender->sentBytes().empty());
    advance(milliseconds(1));
    ASSERT_EQ(sender->sentBytes().size(), 1u);
    // The back picture, whole at half size, its corners on the document in the sent picture.
    const auto message = sent()[0];
    EXPECT_EQ(message.text("state"), "BACK_SECURITY_FEATURE");
    EXPECT_EQ(jpegFacts(message.image()).width, 540);
    // The kept back corners go to frame pixels, then are halved for the half-size picture.
    const auto expected = sentCorners()
                              ->multipliedBy(0.5f)
                              ->multipliedBy(1080.0f / kSentWidth, 1920.0f / kSentHeight)
                              ->multipliedBy(0.5f);
    expectCorners(message.corners(), expected->array());
    advanceSeconds(30);
    EXPECT_EQ(sender->sentBytes().size(), 1u) << "the fallback does not repeat";
}

TEST_F(SecurityServiceTest, FallbackStaysQuietOnceATrackedFrameWentOut) {
    // Crop mode, and a 100-second countdown that cannot end within the test's 20 seconds.
    KavriSDK::shared().config().isFullFrameForSecurityFeature = false;
    service->setCountdownInterval(100);
    service->start(SessionState::FRONT_SECURITY_FEATURE);
    advanceSeconds(10);
    deliver(tracked());
    advanceSeconds(10);
    // Only the tracked frame went out, so the fallback due at 15 seconds stayed quiet.
    EXPECT_EQ(sender->sentBytes().size(), 1u);
}

TEST_F(SecurityServiceTest, CountdownFromTheFirstTrackedFrameEndsCapturing) {
    service->setCountdownInterval(20);
    service->start(SessionState::FRONT_SECURITY_FEATURE);
    // The processed time stays 0 until the first tracked frame.
    EXPECT_EQ(service->getProcessedTime(), 0);
    advanceSeconds(1);
    deliver(tracked());
    EXPECT_TRUE(service->isCountdownActive());
    // The countdown's start is the wall clock in seconds at the first tracked frame.
    EXPECT_DOUBLE_EQ(service->beginProcessedTime(), static_cast<double>(platform::wallClockMillis()) / 1000.0);
    EXPECT_EQ(service->getTotalProcessTime(), 20.0f);

    advanceSeconds(10);
    // Processed time is the seconds since that start.
    EXPECT_NEAR(service->getProcessedTime(), 10.0f, 1e-3);
    advance(milliseconds(9999));
    EXPECT_EQ(service->getOwnState(), S::RUNNING);
    advance(milliseconds(1));
    // At exactly 20 seconds the step moves to WAITING_FOR_INPUT, turns the torch off and stops the
    // tracker.
    EXPECT_EQ(states->states(), (std::vector<S>{S::STARTED, S::RUNNING, S::WAITING_FOR_INPUT}));
    EXPECT_FALSE(service->isCountdownActive());
    EXPECT_FALSE(capture->torch);
    EXPECT_FALSE(tracker->active);
    EXPECT_EQ(tracker->listenerCount(), 0u);
    const size_t sentBefore = sender->sentBytes().size();
    // Frames arriving after the countdown are not sent.
    deliver(tracked());
    EXPECT_EQ(sender->sentBytes().size(), sentBefore);
}

TEST_F(SecurityServiceTest, CountdownLengthFromTheServerIsHeldToAnHour) {
    // Lengths whose conversion to the clock's nanoseconds would overflow, and one just over.
    for (const int64_t interval : {std::numeric_limits<int64_t>::max(), int64_t{10'000'000'000}, int64_t{3601}}) {
        rebuild();
        service->setCountdownInterval(interval);
        service->start(SessionState::FRONT_SECURITY_FEATURE);
        deliver(tracked());
        EXPECT_EQ(service->getTotalProcessTime(), 3600.0f) << interval;
        // One millisecond before the hour the step still runs, and at the hour it waits.
        advance(milliseconds(3'599'999));
        EXPECT_EQ(service->getOwnState(), S::RUNNING) << interval;
        EXPECT_TRUE(service->isCountdownActive()) << interval;
        advance(milliseconds(1));
        EXPECT_EQ(service->getOwnState(), S::WAITING_FOR_INPUT) << interval;
        EXPECT_FALSE(service->isCountdownActive()) << interval;
    }
    // However negative, a length starts no countdown.
    rebuild();
    // A negative length leaves the start time at 0 and the total at 30, and no countdown ever
    // ends.
    service->setCountdownInterval(std::numeric_limits<int64_t>::min());
    service->start(SessionState::FRONT_SECURITY_FEATURE);
    deliver(tracked());
    EXPECT_EQ(service->beginProcessedTime(), 0);
    EXPECT_EQ(service->getTotalProcessTime(), 30.0f);
    advanceSeconds(7200);
    EXPECT_EQ(service->getOwnState(), S::RUNNING);
}

TEST_F(SecurityServiceTest, WithoutCountdownLengthFramesFlowUntilTheVerdict) {
    // A zero length marks the countdown active but sets no start time and no end.
    service->setCountdownInterval(0);
    service->start(SessionState::FRONT_SECURITY_FEATURE);
    deliver(tracked());
    EXPECT_TRUE(service->isCountdownActive());
    EXPECT_EQ(service->beginProcessedTime(), 0);
    EXPECT_EQ(service->getTotalProcessTime(), 30.0f);
    advanceSeconds(100);
    EXPECT_EQ(service->getOwnState(), S::RUNNING);

    service->processResult(verdict(false));
    // With a frame already sent, a false verdict ends in WAITING_FOR_INPUT rather than STOPPED.
    EXPECT_EQ(states->states(), (std::vector<S>{S::STARTED, S::RUNNING, S::FAILURE, S::WAITING_FOR_INPUT}));
}

TEST_F(SecurityServiceTest, VerdictSetsTheStateSequence) {
    using namespace wire;
    // The map header counts three entries with data and two without.
    const auto reply = [](std::optional<bool> security) {
        Bytes head = map(security ? 3 : 2) + kv("command", str("SECURITY_FEATURE")) + kv("next_state", str("NONE"));
        return security ? head + kv("data", map(1) + kv("security", boolean(*security))) : head;
    };
    struct Case {
        std::optional<bool> security;
        std::vector<S> states;
    };
    // A true verdict reports SUCCESS. A false or missing verdict reports FAILURE. Here no frame
    // was sent first, and every case ends STOPPED.
    const Case cases[] = {
        {true, {S::STARTED, S::RUNNING, S::SUCCESS, S::STOPPED}},
        {false, {S::STARTED, S::RUNNING, S::FAILURE, S::STOPPED}},
        {std::nullopt, {S::STARTED, S::RUNNING, S::FAILURE, S::STOPPED}},
    };
    for (const auto& c : cases) {
        rebuild();
        service->start(SessionState::FRONT_SECURITY_FEATURE);
        service->processResult(reply(c.security));
        EXPECT_EQ(states->states(), c.states);
        EXPECT_FALSE(capture->torch);
        EXPECT_FALSE(tracker->active);
        // Whatever is still queued or due finds the step over.
        deliver(tracked());
        advanceSeconds(20);
        EXPECT_TRUE(sender->sentBytes().empty());
    }
}

TEST_F(SecurityServiceTest, FramesFlowUntilTheVerdictAndOnlyTheRunsFirstReplyCounts) {
    // Steps after the first start: 'T' / 'F' a reply with "security" true / false, 'X' a stop (a
    // server message shown while the reply waits for its replay), 'S' a new start.
    struct Case {
        const char* steps;
        std::vector<S> states;
        long verdicts;  // "Security Feature finished*" events
    };
    // TT: only the first reply counts. FT: a false verdict waits for input and the later true is
    // ignored. XTF: a reply after a stop still counts once. TSF: a new start opens a run whose
    // first reply counts again.
    const Case cases[] = {
        {"TT", {S::STARTED, S::RUNNING, S::SUCCESS, S::STOPPED}, 1},
        {"FT", {S::STARTED, S::RUNNING, S::FAILURE, S::WAITING_FOR_INPUT}, 1},
        {"XTF", {S::STARTED, S::RUNNING, S::STOPPED, S::SUCCESS, S::STOPPED}, 1},
        {"TSF", {S::STARTED, S::RUNNING, S::SUCCESS, S::STOPPED, S::STARTED, S::RUNNING, S::FAILURE, S::STOPPED}, 2},
    };
    for (const auto& c : cases) {
        rebuild();
        AnalyticsCapture analytics;
        service->start(SessionState::FRONT_SECURITY_FEATURE);
        deliver(tracked());
        // 60 ms clears the 50 ms gap, so two frames go out before the steps.
        advance(milliseconds(60));
        deliver(tracked());
        EXPECT_EQ(sender->sentBytes().size(), 2u) << c.steps;

        // Each step is run to idle so its queued work settles before the next one.
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
                case 'T': service->processResult(verdict(true)); break;
                case 'F': service->processResult(verdict(false)); break;
                case 'X': service->stop(); break;
                case 'S': service->start(SessionState::FRONT_SECURITY_FEATURE); break;
            }
            runUntilIdle();
        }
        EXPECT_EQ(states->states(), c.states) << c.steps;
        const auto events = analytics.events();
        EXPECT_EQ(std::count(events.begin(), events.end(), "Security Feature finished*"), c.verdicts) << c.steps;
    }
}

TEST_F(SecurityServiceTest, FrameEncodedWhenTheVerdictLandsIsNotSent) {
    // Shared: the send queue may still hold them if the test gives up early.
    auto encoded = std::make_shared<std::promise<void>>();
    auto landed = std::make_shared<std::promise<void>>();
    auto encodedFuture = encoded->get_future();
    // Signals that the frame is encoded, then blocks the send queue for up to ten seconds until
    // the verdict has landed.
    service->afterEncoding = [encoded, landedFuture = landed->get_future().share()] {
        encoded->set_value();
        landedFuture.wait_for(std::chrono::seconds(10));
    };
    service->start(SessionState::FRONT_SECURITY_FEATURE);
    // Not run to idle: the send queue holds the encoded frame until the verdict is in.
    tracker->deliver(tracked());
    // The frame is encoded but not yet sent.
    ASSERT_EQ(encodedFuture.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The verdict lands while the encoded frame waits, and that frame is then dropped.
    service->processResult(verdict(true));
    landed->set_value();
    runUntilIdle();
    EXPECT_TRUE(sender->sentBytes().empty());
    EXPECT_EQ(states->states(), (std::vector<S>{S::STARTED, S::RUNNING, S::SUCCESS, S::STOPPED}));
}

TEST_F(SecurityServiceTest, WatchdogRestartsTheChannelOnTheMainQueueAfterSixtySecondsOfWaiting) {
    // A 10-second countdown, so waiting starts at 10 s and the watchdog is due at 70 s.
    service->setCountdownInterval(10);
    service->start(SessionState::FRONT_SECURITY_FEATURE);
    deliver(tracked());
    advanceSeconds(10);
    ASSERT_EQ(service->getOwnState(), S::WAITING_FOR_INPUT);
    advance(milliseconds(59999));
    EXPECT_TRUE(service->restarts->empty());
    advance(milliseconds(1));
    // The one restart ran on the main queue.
    EXPECT_EQ(*service->restarts, std::vector<bool>{true});
}

TEST_F(SecurityServiceTest, OnlyTheNewestWatchdogActsAndOnlyWhileTheServiceWaits) {
    // A later proceed() re-arms: the first watchdog does nothing.
    service->setCountdownInterval(10);
    service->start(SessionState::FRONT_SECURITY_FEATURE);
    deliver(tracked());
    advanceSeconds(10);
    advanceSeconds(30);
    // proceed() at 40 s re-arms the watchdog for 100 s, so nothing happens at 70 s.
    service->proceed();
    advanceSeconds(30);
    EXPECT_TRUE(service->restarts->empty());
    advanceSeconds(30);
    EXPECT_EQ(service->restarts->size(), 1u);

    // A verdict after the countdown: FAILURE, STOPPED, and the armed watchdog finds no waiting.
    rebuild();
    service->setCountdownInterval(10);
    service->start(SessionState::FRONT_SECURITY_FEATURE);
    deliver(tracked());
    advanceSeconds(10);
    // A verdict after the countdown moves the step from waiting to FAILURE and STOPPED, so the
    // watchdog finds nothing to do.
    service->processResult(verdict(false));
    EXPECT_EQ(states->states(), (std::vector<S>{S::STARTED, S::RUNNING, S::WAITING_FOR_INPUT, S::FAILURE, S::STOPPED}));
    advanceSeconds(70);
    EXPECT_TRUE(service->restarts->empty());

    // The session's end stops every service: a watchdog armed while waiting then finds the step
    // over (a guard; the broker would refuse a reconnect after the end as well).
    rebuild();
    service->setCountdownInterval(10);
    service->start(SessionState::FRONT_SECURITY_FEATURE);
    deliver(tracked());
    advanceSeconds(10);
    ASSERT_EQ(service->getOwnState(), S::WAITING_FOR_INPUT);
    service->stop();
    advanceSeconds(70);
    EXPECT_TRUE(service->restarts->empty());

    // A service that is gone is not reached.
    rebuild();
    service->start(SessionState::FRONT_SECURITY_FEATURE);
    // proceed() moves the step straight to WAITING_FOR_INPUT and arms the watchdog.
    service->proceed();
    ASSERT_EQ(service->getOwnState(), S::WAITING_FOR_INPUT);
    const auto restarts = service->restarts;
    // Copies the shared record first, then drops the test's reference to the service.
    service.reset();
    advanceSeconds(70);
    EXPECT_TRUE(restarts->empty());
    // Gives TearDown a service to stop.
    build();  // TearDown stops a service
}

TEST_F(SecurityServiceTest, StopCancelsBothTimersAndResetRestoresTheCountdownLength) {
    service->setCountdownInterval(20);
    service->start(SessionState::FRONT_SECURITY_FEATURE);
    deliver(tracked());
    const size_t sentBefore = sender->sentBytes().size();
    advanceSeconds(5);
    // Stopping at 5 s cancels the countdown due at 20 s and the fallback due at 15 s.
    service->stop();
    EXPECT_EQ(states->states().back(), S::STOPPED);
    advanceSeconds(30);
    EXPECT_EQ(sender->sentBytes().size(), sentBefore);
    EXPECT_EQ(states->states().back(), S::STOPPED) << "the countdown did not fire after the stop";

    service->reset();
    // reset() restores the default length of 30 and the INITIAL state.
    EXPECT_EQ(service->getCountdownInterval(), 30);
    EXPECT_EQ(service->getOwnState(), S::INITIAL);
}

}  // namespace
}  // namespace kavri::test
