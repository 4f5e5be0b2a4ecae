/*
 * Tests the face comparison service through its three steps: the selfie, the document picture and
 * the comparison request. A fake channel records what is sent and a data center feeds camera
 * frames and stored document sides. A fake capture service records camera calls, and a manual
 * clock moves time forward to reach the comparison's minimum wait. Frames are taken only while a
 * service waits for one in the selfie step, either at once or after the user's take, review and
 * keep. Replies go in through processResult, and one state recorder observes every service a test
 * makes, so tests clear it between cases.
 */
#include "services/KavriFaceComparisonService.hpp"

#include <gtest/gtest.h>

#include "SessionFlowFakes.hpp"
#include "StepServiceFixtures.hpp"
#include "kavri/KavriSDK.hpp"
#include "networking/websockets/DocumentImageVerificationRequest.hpp"
#include "networking/websockets/FrontalFaceImageVerificationRequest.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "platform/media/Jpeg.hpp"

namespace kavri {
namespace {

using namespace test;

class FaceComparisonTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        RequestFactory::setSessionKey("key");
        // The selfie mode is a setting on the shared SDK singleton, so its value is saved here and
        // restored in TearDown; each test starts in automatic mode.
        savedSelectByUser_ = KavriSDK::shared().config().shouldSelfieSelectByUser;
        KavriSDK::shared().config().shouldSelfieSelectByUser = false;
    }
    void TearDown() override {
        // The session's end: the store lets go of the services still waiting for a frame.
        dataCenter->shutdown();
        KavriSDK::shared().config().shouldSelfieSelectByUser = savedSelectByUser_;
        ManualClockTest::TearDown();
    }

    std::shared_ptr<KavriFaceComparisonService> makeService() {
        // Every service made here reports to the same recorder, which is why loops that make fresh
        // services clear it or compare only what follows.
        auto made = std::make_shared<KavriFaceComparisonService>(channel, dataCenter, nullptr, camera);
        made->addObserver(recorder);
        return made;
    }
    void pushFrame(uint64_t identifier) {
        dataCenter->pushNewImage(faceFrame(identifier));
        // Running the loop until idle lets the service handle the frame and send its request
        // before the caller checks.
        runUntilIdle();
    }
    std::vector<std::shared_ptr<const FrontalFaceImageVerificationRequest>> selfies() const {
        std::vector<std::shared_ptr<const FrontalFaceImageVerificationRequest>> found;
        for (const auto& request : channel->sent) {
            // Keeps only the selfie requests, since the channel also holds other request types.
            if (auto selfie = std::dynamic_pointer_cast<const FrontalFaceImageVerificationRequest>(request))
                found.push_back(selfie);
        }
        return found;
    }
    /// The user takes a picture of the next frame, reviews and keeps it.
    void sendManualSelfie(KavriFaceComparisonService& target, uint64_t identifier) {
        target.takePicture();
        pushFrame(identifier);
        target.keepPicture();
        runUntilIdle();
    }

    std::shared_ptr<FakeChannel> channel = std::make_shared<FakeChannel>();
    std::shared_ptr<KavriDataCenter> dataCenter = std::make_shared<KavriDataCenter>();
    std::shared_ptr<FakeCaptureService> camera = std::make_shared<FakeCaptureService>();
    std::shared_ptr<StateRecorder> recorder = std::make_shared<StateRecorder>();
    std::shared_ptr<KavriFaceComparisonService> service = makeService();

private:
    bool savedSelectByUser_ = false;
};

TEST_F(FaceComparisonTest, AutomaticSelfieTakesTheFirstFrameAtHalfSize) {
    service->start(SessionState::FACE_FRONTAL_IMAGE_VERIFICATION);
    // Starting the selfie step calls the camera in this order: mode switch, unfreeze, then the
    // front camera.
    EXPECT_EQ(camera->calls, (std::vector<std::string>{"switchMode", "unfreeze", "switchToFrontCamera"}));
    EXPECT_EQ(channel->calls, std::vector<std::string>{"purge"});
    EXPECT_EQ(recorder->states(), std::vector{ServiceState::STARTED});

    LogCapture log;
    pushFrame(1);
    const auto sent = selfies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->state, SessionState::FACE_FRONTAL_IMAGE_VERIFICATION);
    const auto decoded = platform::Jpeg::decode(sent[0]->data->image);
    ASSERT_TRUE(decoded);
    // The automatic selfie is sent at half size, 240 x 320; the user-selected test further down
    // sends the same kind of frame at 480 x 640.
    EXPECT_EQ(decoded->pixelWidth(), 240);
    EXPECT_EQ(decoded->pixelHeight(), 320);
    EXPECT_TRUE(log.contains("FaceComparisonService | Sending image " +
                             std::to_string(sent[0]->data->image.size() / 1024) + " KB (240 x 320)"));
    // Sending the automatic selfie ends the step at STOPPED.
    EXPECT_EQ(recorder->states(), (std::vector{ServiceState::STARTED, ServiceState::STOPPED}));

    pushFrame(2);
    EXPECT_EQ(selfies().size(), 1u) << "one frame per registration";

    // An automatic selfie's verdict, even a negative one, leaves the next step to the server.
    service->processResult(
        stepReply("FRONTAL_IMAGE_VERIFICATION", "FACE_FRONTAL_IMAGE_VERIFICATION", verdictPayload(false)));
    EXPECT_EQ(service->getOwnState(), ServiceState::RESPONSE_RECEIVED);
}

TEST_F(FaceComparisonTest, FramesOutsideTheSelfieStepOrWhileStoppedAreNotTaken) {
    service->start(SessionState::FACE_FRONTAL_IMAGE_VERIFICATION);
    // Moving the session to the comparison step makes the service pass over frames without giving
    // up its wait for one.
    service->setSessionState(SessionState::FACE_COMPARISON);
    pushFrame(1);
    EXPECT_TRUE(selfies().empty());
    // Still registered: back in the selfie step, the next frame goes out.
    service->setSessionState(SessionState::FACE_FRONTAL_IMAGE_VERIFICATION);
    pushFrame(2);
    EXPECT_EQ(selfies().size(), 1u);

    // Stopped by the session (background, disconnect) while waiting for its frame.
    service->start(SessionState::FACE_FRONTAL_IMAGE_VERIFICATION);
    service->stop();
    pushFrame(3);
    EXPECT_EQ(selfies().size(), 1u);
    service->start(SessionState::FACE_FRONTAL_IMAGE_VERIFICATION);
    pushFrame(4);
    // A new start registers the service again, so frame 4 is taken.
    EXPECT_EQ(selfies().size(), 2u);
}

TEST_F(FaceComparisonTest, UserSelectedSelfieIsTakenReviewedAndKeptAtFullSize) {
    KavriSDK::shared().config().shouldSelfieSelectByUser = true;
    service->start(SessionState::FACE_FRONTAL_IMAGE_VERIFICATION);
    pushFrame(1);
    // In user-selected mode, frames are taken only after takePicture.
    EXPECT_FALSE(service->lastImage()) << "no frame is taken before the tap";

    service->takePicture();
    pushFrame(2);
    ASSERT_TRUE(service->lastImage());
    EXPECT_EQ(service->lastImage()->identifier(), 2u);
    service->takePicture();  // a second tap while the picture is under review
    pushFrame(3);
    // The second tap is ignored while a picture waits for review, so frame 3 does not replace
    // frame 2.
    EXPECT_EQ(service->lastImage()->identifier(), 2u);

    // Retaking drops the picture and puts the service back to STARTED, as the recorded states
    // below show.
    service->retakePicture();
    EXPECT_FALSE(service->lastImage());
    service->takePicture();
    pushFrame(4);
    EXPECT_EQ(recorder->states(), (std::vector{ServiceState::STARTED, ServiceState::WAITING_FOR_INPUT,
                                               ServiceState::STARTED, ServiceState::WAITING_FOR_INPUT}));
    EXPECT_TRUE(selfies().empty());

    pushFrame(5);  // a newer frame does not replace the kept picture
    service->keepPicture();
    runUntilIdle();
    const auto sent = selfies();
    ASSERT_EQ(sent.size(), 1u);
    const auto decoded = platform::Jpeg::decode(sent[0]->data->image);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelWidth(), 480);
    EXPECT_EQ(decoded->pixelHeight(), 640);
    const auto kept = service->lastImage()->bitmap()->pixels();
    // The summed absolute channel difference divided by the pixel count stays under 6, so the sent
    // JPEG is the kept frame 2 and not the newer frame 5.
    EXPECT_LT(cv::norm(decoded->pixels(), kept, cv::NORM_L1) / static_cast<double>(kept.total()), 6.0);
    EXPECT_EQ(service->getOwnState(), ServiceState::STOPPED);
}

TEST_F(FaceComparisonTest, UserSelectedSelfieVerdicts) {
    KavriSDK::shared().config().shouldSelfieSelectByUser = true;
    struct Case {
        bool result;
        std::string next;
        std::vector<ServiceState> after;
    };
    // Each row gives the verdict, the reply's next step and the states that follow: a refusal that
    // keeps the selfie step restarts for another picture, a pass into the comparison only records
    // the reply, and a pass into another step ends with SUCCESS.
    for (const Case& c :
         {Case{false, "FACE_FRONTAL_IMAGE_VERIFICATION", {ServiceState::RESPONSE_RECEIVED, ServiceState::STARTED}},
          Case{true, "FACE_COMPARISON", {ServiceState::RESPONSE_RECEIVED}},
          Case{true, "FACE_LOOKLEFT_IMAGE_VERIFICATION", {ServiceState::RESPONSE_RECEIVED, ServiceState::SUCCESS}}}) {
        auto fresh = makeService();
        fresh->start(SessionState::FACE_FRONTAL_IMAGE_VERIFICATION);
        sendManualSelfie(*fresh, 1);
        // Clearing after the selfie leaves only the states that the verdict causes.
        recorder->clear();
        LogCapture log;
        fresh->processResult(stepReply("FRONTAL_IMAGE_VERIFICATION", c.next, verdictPayload(c.result)));
        EXPECT_EQ(recorder->states(), c.after) << c.result << " " << c.next;
        EXPECT_TRUE(log.contains(std::string("Image Verification result: ") + (c.result ? "true" : "false")));
    }
    // After a refused selfie the user takes another one at once.
    auto again = makeService();
    again->start(SessionState::FACE_FRONTAL_IMAGE_VERIFICATION);
    sendManualSelfie(*again, 1);
    again->processResult(
        stepReply("FRONTAL_IMAGE_VERIFICATION", "FACE_FRONTAL_IMAGE_VERIFICATION", verdictPayload(false)));
    again->takePicture();
    pushFrame(9);
    EXPECT_EQ(again->getOwnState(), ServiceState::WAITING_FOR_INPUT);
    EXPECT_EQ(again->lastImage()->identifier(), 9u);
}

TEST_F(FaceComparisonTest, ComparisonWaitsForFiveSecondsAfterTheFirstStart) {
    struct Case {
        double secondsAfterFirstStart;
        std::optional<std::string> waitLine;  // none: sent at once
        double wait;
    };
    // Each row gives the seconds between the first start and the comparison start and what remains
    // of the five seconds: 3.2 s leaves 1.8 s, 4.999 s leaves 0.001 s, 0 leaves 5.0 s, and exactly
    // 5.0 s sends at once.
    for (const Case& c : {Case{3.2, "Waiting minimal time. Still to go: 1.8 s", 1.8}, Case{5.0, std::nullopt, 0},
                          Case{4.999, "Waiting minimal time. Still to go: 0.001 s", 0.001},
                          Case{0, "Waiting minimal time. Still to go: 5.0 s", 5}}) {
        auto fresh = makeService();
        // The channel is shared by the fresh services, so it is emptied before each case.
        channel->sent.clear();
        fresh->start(SessionState::FACE_FRONTAL_IMAGE_VERIFICATION);
        advanceSeconds(c.secondsAfterFirstStart);
        LogCapture log;
        fresh->start(SessionState::FACE_COMPARISON);
        if (c.waitLine) {
            EXPECT_TRUE(channel->sent.empty()) << c.secondsAfterFirstStart;
            EXPECT_TRUE(log.contains("FaceComparisonService | " + *c.waitLine)) << c.secondsAfterFirstStart;
            // One millisecond before the wait ends nothing has been sent; the last millisecond
            // sends exactly one request.
            advance(std::chrono::milliseconds(static_cast<int>(c.wait * 1000)) - std::chrono::milliseconds(1));
            EXPECT_TRUE(channel->sent.empty()) << c.secondsAfterFirstStart;
            advance(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(channel->sent.size(), 1u) << c.secondsAfterFirstStart;
        // In every case the single request has content "COMPARISON" and belongs to the comparison
        // step.
        EXPECT_EQ(channel->sent[0]->content(), "COMPARISON");
        EXPECT_EQ(sentState(channel->sent[0]), SessionState::FACE_COMPARISON);
        EXPECT_TRUE(log.contains("FaceComparisonService | Sending comparison request"));
        // Stopping ends the fresh service's step before the next case.
        fresh->stop();
    }
}

TEST_F(FaceComparisonTest, OnlyTheFirstStartAfterAResetSetsTheComparisonClock) {
    service->start(SessionState::FACE_FRONTAL_IMAGE_VERIFICATION);
    advanceSeconds(3);
    // The second start at 3 s does not move the clock, so the comparison start at 5 s sends at
    // once.
    service->start(SessionState::FACE_FRONTAL_IMAGE_VERIFICATION);
    advanceSeconds(2);
    service->start(SessionState::FACE_COMPARISON);
    EXPECT_EQ(channel->sent.size(), 1u) << "five seconds since the first start";

    // After the reset, the comparison start is itself the first start, so it waits the full 5 s
    // although 15 s have passed since the earlier start.
    service->reset();
    advanceSeconds(10);
    service->start(SessionState::FACE_COMPARISON);
    EXPECT_EQ(channel->sent.size(), 1u) << "a new session counts from its own first start";
    advanceSeconds(5);
    EXPECT_EQ(channel->sent.size(), 2u);
}

TEST_F(FaceComparisonTest, ComparisonAfterAClockSetBackOrAStop) {
    service->start(SessionState::FACE_FRONTAL_IMAGE_VERIFICATION);
    // Moving the wall clock an hour back makes the time since the first start negative; the
    // service then waits the whole 5.0 s once.
    clock->setWallMillis(platform::wallClockMillis() - 3'600'000);
    LogCapture log;
    service->start(SessionState::FACE_COMPARISON);
    EXPECT_TRUE(log.contains("Still to go: 5.0 s"));
    advanceSeconds(5);
    EXPECT_EQ(channel->sent.size(), 1u) << "waits once more, never for good";

    // The step ends before the minimum time is over: the request is not sent late.
    auto fresh = makeService();
    // With no earlier selfie step this start is the first one, so the request would be due at 5 s;
    // stopping at 1 s means it is never sent.
    fresh->start(SessionState::FACE_COMPARISON);
    advanceSeconds(1);
    fresh->stop();
    advanceSeconds(10);
    EXPECT_EQ(channel->sent.size(), 1u);
}

// A server message stops every step while it shows; the reply that carried it then starts the
// comparison again. The waiting request is not lost, and it goes out once, no later than the
// minimum time after the first start.
TEST_F(FaceComparisonTest, AComparisonStoppedForAMessageIsSentOnceWhenStartedAgain) {
    struct Case {
        double messageSeconds;  // from the stop to the new start
        double wait;            // from the new start to the request
    };
    // The first start is at 0 and the comparison waits from 1 s; stopping at 1.5 s and starting
    // again 1 s later leaves 2.5 s to the five-second mark, while after 4 s the mark has passed
    // and the request goes out at once.
    for (const Case& c : {Case{1, 2.5}, Case{4, 0}}) {
        auto fresh = makeService();
        channel->sent.clear();
        fresh->start(SessionState::FACE_FRONTAL_IMAGE_VERIFICATION);
        advanceSeconds(1);
        fresh->start(SessionState::FACE_COMPARISON);
        advanceSeconds(0.5);
        fresh->stop();
        advanceSeconds(c.messageSeconds);
        fresh->start(SessionState::FACE_COMPARISON);
        if (c.wait > 0) {
            advanceSeconds(c.wait - 0.001);
            EXPECT_TRUE(channel->sent.empty()) << c.messageSeconds;
            advanceSeconds(0.001);
        }
        // Ten more seconds show that no second request follows.
        advanceSeconds(10);
        ASSERT_EQ(channel->sent.size(), 1u) << c.messageSeconds;
        EXPECT_EQ(channel->sent[0]->content(), "COMPARISON");
        fresh->stop();
    }
}

TEST_F(FaceComparisonTest, ComparisonVerdicts) {
    struct Case {
        std::optional<bool> result;  // none: a reply without data
        std::string line;
        ServiceState state;
    };
    for (const Case& c : {Case{true, "Face Comparison result: Optional(true)", ServiceState::SUCCESS},
                          Case{false, "Face Comparison result: Optional(false)", ServiceState::FAILURE},
                          Case{std::nullopt, "Face Comparison result: nil", ServiceState::FAILURE}}) {
        recorder->clear();
        LogCapture log;
        service->processResult(stepReply("COMPARISON", "PROCESSING_DATA",
                                         c.result ? std::optional(verdictPayload(*c.result)) : std::nullopt));
        // A true result ends in SUCCESS; a false result and a reply without data both end in
        // FAILURE, each after RESPONSE_RECEIVED.
        EXPECT_EQ(recorder->states(), (std::vector{ServiceState::RESPONSE_RECEIVED, c.state})) << c.line;
        EXPECT_TRUE(log.contains("FaceComparisonService | " + c.line));
    }
}

TEST_F(FaceComparisonTest, DocumentPictureIsTheReadFrontSideAtHalfSize) {
    LogCapture log;
    service->start(SessionState::FACE_DOCUMENT_IMAGE_VERIFICATION);
    EXPECT_TRUE(channel->sent.empty()) << "no side read yet";
    // Without a stored front side the step starts, logs only its state change and sends nothing.
    EXPECT_EQ(log.messages(), std::vector<std::string>{"FaceComparisonService | Switching to STARTED"});

    dataCenter->setDocumentImage(
        SessionState::FRONT_OCR,
        std::make_shared<DocumentImageReference>(
            faceFrame(1), std::make_shared<Corners>(40, 60, 440, 60, 440, 300, 40, 300), 352, 469));
    service->start(SessionState::FACE_DOCUMENT_IMAGE_VERIFICATION);
    ASSERT_EQ(channel->sent.size(), 1u);
    auto request = std::dynamic_pointer_cast<const DocumentImageVerificationRequest>(channel->sent[0]);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->state, SessionState::FACE_DOCUMENT_IMAGE_VERIFICATION);
    // The corners are halved with the picture: x1 40 becomes 20, x3 440 becomes 220 and y3 300
    // becomes 150.
    EXPECT_EQ(request->data->corners->x1, 20);
    EXPECT_EQ(request->data->corners->x3, 220);
    EXPECT_EQ(request->data->corners->y3, 150);
    const auto decoded = platform::Jpeg::decode(request->data->documentImage);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelWidth(), 240);
    EXPECT_EQ(decoded->pixelHeight(), 320);
    // The document line gives the JPEG's size in whole KB and no dimensions, unlike the selfie
    // line.
    EXPECT_TRUE(log.contains("FaceComparisonService | Sending document image " +
                             std::to_string(request->data->documentImage.size() / 1024) + " KB"));

    // A verdict with data and a reply without data both leave the service at RESPONSE_RECEIVED;
    // only the logged result differs.
    for (const auto& [data, line] :
         {std::pair{std::optional(verdictPayload(true, "ok")), "Document Verification result: Optional(true)"},
          std::pair{std::optional<wire::Bytes>(), "Document Verification result: nil"}}) {
        service->processResult(stepReply("DOCUMENT_IMAGE_VERIFICATION", "FACE_COMPARISON", data));
        EXPECT_TRUE(log.contains(line)) << line;
        EXPECT_EQ(service->getOwnState(), ServiceState::RESPONSE_RECEIVED);
    }

    // The next session must not send this user's document.
    dataCenter->shutdown();
    EXPECT_FALSE(dataCenter->documentImage(SessionState::FRONT_OCR));
}

TEST_F(FaceComparisonTest, ResetForgetsThePictureAndStops) {
    KavriSDK::shared().config().shouldSelfieSelectByUser = true;
    service->start(SessionState::FACE_FRONTAL_IMAGE_VERIFICATION);
    service->takePicture();
    pushFrame(1);
    ASSERT_TRUE(service->lastImage());
    recorder->clear();
    // The service is waiting for input, which reset does not treat as running, so no STOPPED is
    // reported.
    service->reset();
    EXPECT_FALSE(service->lastImage());
    EXPECT_EQ(recorder->states(), std::vector{ServiceState::INITIAL}) << "WAITING_FOR_INPUT is not a running step";

    service->start(SessionState::FACE_FRONTAL_IMAGE_VERIFICATION);
    service->takePicture();
    recorder->clear();
    service->reset();
    // After a tap but no frame the service is still STARTED, so reset stops it before going to
    // INITIAL.
    EXPECT_EQ(recorder->states(), (std::vector{ServiceState::STOPPED, ServiceState::INITIAL}));
    service->start(SessionState::FACE_FRONTAL_IMAGE_VERIFICATION);
    service->takePicture();
    pushFrame(2);
    EXPECT_EQ(service->lastImage()->identifier(), 2u) << "a tap after the reset counts";
}

}  // namespace
}  // namespace kavri
