/*
 * Exercises LivenessCheckProcessor with a scripted FaceTec SDK, a real KavriFaceTecLivenessService
 * over a fake channel, and a manual clock. A session starts through create. Each scripted scan
 * makes the processor store a record in KavriDataCenter and send a FaceTecLivenessRequest, after
 * which the service stops. The test then feeds a verdict reply and restarts the service step, and
 * the recording delegate shows how the session ended. Other tests cancel scans, pass scans whose
 * audit pictures cannot be relayed, close the session before any scan, and call
 * processSessionWhileFaceTecSDKWaits directly with hand-made results.
 */
#include "screens/facetec/LivenessCheckProcessor.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <opencv2/core.hpp>

#include "FaceTecSupport.hpp"
#include "StateRecorder.hpp"
#include "networking/websockets/facetec_liveness/FaceTecLivenessRequest.hpp"
#include "platform/foundation/Base64.hpp"
#include "platform/media/Jpeg.hpp"
#include "tests/services/SessionFlowFakes.hpp"

namespace kavri::test {
namespace {

using platform::FaceTecSDK;
using platform::FaceTecSessionResult;
using platform::FaceTecSessionScript;

/// What the instruction screen is told at the end of a session.
class RecordingProcessingDelegate final : public ProcessingDelegate {
public:
    // One onProcessingComplete call. result is null when the session closed before any scan.
    struct Call {
        bool isSuccess;
        std::shared_ptr<const FaceTecSessionResult> result;
        bool cancelled;
    };
    void onProcessingComplete(bool isSuccess, const std::shared_ptr<const FaceTecSessionResult>& result,
                              bool cancelled) override {
        calls.push_back({isSuccess, result, cancelled});
    }
    std::vector<Call> calls;
};

// Records the processor's answers to the SDK for a hand-driven scan, in call order.
class RecordingCallback final : public platform::FaceTecFaceScanResultCallback {
public:
    void onFaceScanResultSucceed() override { answers.push_back("succeed"); }
    void onFaceScanResultRetry() override { answers.push_back("retry"); }
    void onFaceScanResultCancel() override { answers.push_back("cancel"); }
    std::vector<std::string> answers;
};

// A reply map of six entries whose data holds only the boolean verdict, fed to processResult as
// the service's incoming message.
std::vector<uint8_t> verdictReply(bool result) {
    using namespace wire;
    return map(6) + kv("id", fixint(9)) + kv("command", str("FACETEC_LIVENESS")) + kv("version", str("2.10.0")) +
           kv("token", str("S")) + kv("next_state", str("FACETEC_LIVENESS")) +
           kv("data", map(1) + kv("result", boolean(result)));
}

// A 16×16 opaque grey picture, JPEG-encoded and then base64-encoded. Different gray levels give
// distinct audit pictures.
std::string jpegBase64(int gray) {
    auto bitmap = platform::Bitmap::make(cv::Mat(16, 16, CV_8UC4, cv::Scalar(gray, gray, gray, 255)));
    return platform::Base64::encode(platform::Jpeg::encode(*bitmap, 0.9));
}

class LivenessCheckProcessorTest : public ManualClockTest {
protected:
    // The encryption key is made once for the suite, and every SetUp reinitialises the SDK with
    // it.
    static void SetUpTestSuite() { key = makeFaceScanEncryptionKey(); }
    void SetUp() override {
        ManualClockTest::SetUp();
        // The SDK singleton is reset before initialising, so no script or session from an earlier
        // test remains.
        FaceTecSDK::sdk().reset();
        ASSERT_TRUE(initializeFaceTecSDK(key));
        // The recorder observes before start, so the STOPPED counts the tests wait for include
        // every stop of this test.
        service->addObserver(stops);
        service->start(SessionState::FACETEC_LIVENESS);
    }
    void TearDown() override {
        FaceTecSDK::sdk().reset();
        ManualClockTest::TearDown();
    }

    void startSession(const FaceTecSessionScript& script) {
        FaceTecSDK::sdk().setSessionScript(script);
        // The created processor is not kept here, yet the delegate still hears the session end, so
        // it stays alive without the test holding it.
        LivenessCheckProcessor::create(delegate, presenter, {dataCenter, service});
        // Lets the SDK's presentation transition elapse on the manual clock before any scripted
        // step.
        advanceSeconds(platform::ViewController::kTransitionDuration);
    }
    /// The user's next scan: one step of the session, then the service's send.
    void nextScan(int stopsSoFar) {
        // Runs the scripted step on the manual clock. waitFor then blocks until the service has
        // stopped once more than before, which follows the send.
        advanceSeconds(1.0);
        ASSERT_TRUE(stops->waitFor(ServiceState::STOPPED, stopsSoFar + 1));
    }
    /// The server's verdict, as the broker hands the reply to the service.
    void verdict(bool result) {
        // Hands the verdict to the service, which passes it on to the processor waiting on this
        // scan.
        service->processResult(verdictReply(result));
        // The next scan is relayed in a started step, as after the broker's restart of the step.
        service->start(SessionState::FACETEC_LIVENESS);
        runUntilIdle();
    }
    // Keeps only the liveness requests among everything the fake channel sent, in send order.
    std::vector<std::shared_ptr<const FaceTecLivenessRequest>> requests() const {
        std::vector<std::shared_ptr<const FaceTecLivenessRequest>> typed;
        for (const auto& sent : channel->sent) {
            if (auto request = std::dynamic_pointer_cast<const FaceTecLivenessRequest>(sent)) typed.push_back(request);
        }
        return typed;
    }

    static inline std::string key;
    std::shared_ptr<FakeChannel> channel = std::make_shared<FakeChannel>();
    std::shared_ptr<KavriDataCenter> dataCenter = std::make_shared<KavriDataCenter>();
    std::shared_ptr<KavriFaceTecLivenessService> service =
        std::make_shared<KavriFaceTecLivenessService>(channel, dataCenter);
    std::shared_ptr<StateRecorder> stops = std::make_shared<StateRecorder>();
    std::shared_ptr<RecordingProcessingDelegate> delegate = std::make_shared<RecordingProcessingDelegate>();
    std::shared_ptr<platform::ViewController> presenter = std::make_shared<platform::ViewController>();
};

TEST_F(LivenessCheckProcessorTest, PositiveVerdictEndsTheSessionWithSuccess) {
    AnalyticsCapture analytics;
    startSession(FaceTecSessionScript::success());
    nextScan(0);
    ASSERT_EQ(requests().size(), 1u);
    const auto& payload = *requests().front()->data;
    auto scan = dataCenter->getLastZoomImage();
    ASSERT_TRUE(scan);
    // The request carries the stored record's face map and first image, so what is sent matches
    // what the data center keeps.
    EXPECT_EQ(payload.faceMap, *scan->base64);
    EXPECT_EQ(payload.image1, *scan->firstImage);
    // No verdict yet, so the delegate has heard nothing.
    EXPECT_TRUE(delegate->calls.empty());

    verdict(true);
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_TRUE(delegate->calls[0].isSuccess);
    EXPECT_FALSE(delegate->calls[0].cancelled);
    ASSERT_TRUE(delegate->calls[0].result);
    EXPECT_EQ(delegate->calls[0].result->status(), 0);
    // After success nothing is left presented on the presenter.
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    const auto events = analytics.events();
    EXPECT_NE(std::find(events.begin(), events.end(), "Video_selfie finished with success"), events.end());
}

TEST_F(LivenessCheckProcessorTest, NegativeVerdictBringsANewScanThatIsRelayedAsANewRecord) {
    startSession(FaceTecSessionScript::retryThenSuccess());
    nextScan(0);
    verdict(false);
    EXPECT_TRUE(delegate->calls.empty());
    nextScan(1);
    ASSERT_EQ(requests().size(), 2u);
    // Each scan gets its own record, so the two face maps differ.
    EXPECT_NE(requests()[0]->data->faceMap, requests()[1]->data->faceMap);
    verdict(true);
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_TRUE(delegate->calls[0].isSuccess);
}

TEST_F(LivenessCheckProcessorTest, NegativeVerdictWithoutAnotherScanEndsWithoutSuccess) {
    startSession(FaceTecSessionScript::success());
    nextScan(0);
    verdict(false);
    // With no further scan in the script, a second of clock lets the session end, reported as
    // neither success nor cancel.
    advanceSeconds(1.0);
    runUntilIdle();
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_FALSE(delegate->calls[0].isSuccess);
    EXPECT_FALSE(delegate->calls[0].cancelled);
}

TEST_F(LivenessCheckProcessorTest, CancelledScansReachTheDelegateWithTheirStatusAndSendNothing) {
    // The given status reaches the delegate unchanged in the result. None of these statuses sends
    // a request or stores a record.
    for (int status : {2, 5, 8}) {
        SCOPED_TRACE(status);
        delegate->calls.clear();
        startSession(FaceTecSessionScript::cancel(status));
        advanceSeconds(1.0);
        runUntilIdle();
        ASSERT_EQ(delegate->calls.size(), 1u);
        EXPECT_FALSE(delegate->calls[0].isSuccess);
        EXPECT_TRUE(delegate->calls[0].cancelled);
        ASSERT_TRUE(delegate->calls[0].result);
        EXPECT_EQ(delegate->calls[0].result->status(), status);
    }
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(dataCenter->getLastZoomImage(), nullptr);
}

TEST_F(LivenessCheckProcessorTest, ScanThatCannotBeRelayedEndsTheSessionAtOnceAsCancelled) {
    using Step = FaceTecSessionScript::Step;
    struct Case {
        const char* what;
        Step scan;
        size_t requestsSent;
    };
    const Case cases[] = {
        {"four audit pictures", {.auditPictures = 4}, 0},
        {"no audit picture", {.auditPictures = 0}, 0},
        // PNG audit pictures decode like JPEG ones: the scan goes out and waits for its verdict.
        {"six PNG audit pictures", {.auditPictures = 6, .pngAudit = true}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        delegate->calls.clear();
        channel->sent.clear();
        // Restarts the step each case, because the previous case's scan left the service stopped.
        service->start(SessionState::FACETEC_LIVENESS);
        // Stops accumulate over the cases, so nextScan waits for one more than this count. The
        // service stops even when nothing is sent.
        const int stopsBefore = stops->count(ServiceState::STOPPED);
        startSession(FaceTecSessionScript{.steps = {c.scan}});
        nextScan(stopsBefore);
        runUntilIdle();
        EXPECT_EQ(requests().size(), c.requestsSent);
        if (c.requestsSent == 0) {
            ASSERT_EQ(delegate->calls.size(), 1u) << "the session must not wait for a verdict";
            EXPECT_TRUE(delegate->calls[0].cancelled);
            EXPECT_FALSE(delegate->calls[0].isSuccess);
            ASSERT_TRUE(delegate->calls[0].result);
            EXPECT_EQ(delegate->calls[0].result->status(), 0);
        } else {
            EXPECT_TRUE(delegate->calls.empty());
            ASSERT_TRUE(dataCenter->getLastZoomImage());
            // All six PNG audit pictures decode and are kept in the record.
            EXPECT_EQ(dataCenter->getLastZoomImage()->images.size(), 6u);
            verdict(true);
            ASSERT_EQ(delegate->calls.size(), 1u);
            EXPECT_TRUE(delegate->calls[0].isSuccess);
        }
    }
}

TEST_F(LivenessCheckProcessorTest, SessionClosedBeforeAnyScanReportsNeitherSuccessNorCancel) {
    startSession(FaceTecSessionScript::closedBeforeScan());
    advanceSeconds(1.0);
    runUntilIdle();
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_FALSE(delegate->calls[0].isSuccess);
    EXPECT_FALSE(delegate->calls[0].cancelled);
    EXPECT_EQ(delegate->calls[0].result, nullptr);
}

TEST_F(LivenessCheckProcessorTest, HandedOverResultsAreRelayedOrCancelledByTheirContent) {
    // Driven by hand: a session that waits, with results the scripted user never makes.
    startSession(FaceTecSessionScript{.steps = {}, .stepSeconds = 1000});
    // A second processor with no presenter, driven by hand. Clearing the calls removes anything
    // reported while creating it.
    auto processor = LivenessCheckProcessor::create(delegate, nullptr, {dataCenter, service});
    delegate->calls.clear();

    // Six audit entries, one of which is not base64 picture data.
    std::vector<std::string> trail{jpegBase64(10), jpegBase64(40),  "not*an*image",
                                   jpegBase64(70), jpegBase64(100), jpegBase64(130)};
    auto callback = std::make_shared<RecordingCallback>();
    const std::vector<uint8_t> faceScan{1, 2, 3, 4};
    // Status 0, a four-byte face scan and the trail.
    processor->processSessionWhileFaceTecSDKWaits(std::make_shared<FaceTecSessionResult>(0, faceScan, trail), callback);
    ASSERT_TRUE(stops->waitFor(ServiceState::STOPPED, 1));
    auto record = dataCenter->getLastZoomImage();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->images.size(), 5u) << "the undecodable entry is left out";
    // firstImage holds the decoded first trail entry, and base64 holds the face scan encoded to
    // base64.
    EXPECT_EQ(record->firstImage, platform::Base64::decode(trail[0]));
    EXPECT_EQ(record->base64, platform::Base64::encode(faceScan));
    ASSERT_EQ(requests().size(), 1u) << "five pictures are enough";
    EXPECT_TRUE(callback->answers.empty()) << "the session waits for the verdict";

    // A scan whose audit trail is missing cannot be relayed: the older scan is not sent again,
    // and the session hears at once instead of waiting for a verdict that never comes.
    service->start(SessionState::FACETEC_LIVENESS);
    processor->processSessionWhileFaceTecSDKWaits(std::make_shared<FaceTecSessionResult>(0, faceScan, std::nullopt),
                                                  callback);
    ASSERT_TRUE(stops->waitFor(ServiceState::STOPPED, 2));
    EXPECT_EQ(requests().size(), 1u);
    // The data center still holds the earlier record object.
    EXPECT_EQ(dataCenter->getLastZoomImage(), record);
    EXPECT_EQ(callback->answers, std::vector<std::string>{"cancel"});

    // Status 0 without a face scan is cancelled like any other unusable result.
    callback = std::make_shared<RecordingCallback>();
    processor->processSessionWhileFaceTecSDKWaits(std::make_shared<FaceTecSessionResult>(0, std::nullopt, trail),
                                                  callback);
    EXPECT_EQ(callback->answers, std::vector<std::string>{"cancel"});
    // onFaceMapResultCancel reports true once a scan has been cancelled.
    EXPECT_TRUE(processor->onFaceMapResultCancel());
    // A verdict after the cancel reaches nobody.
    service->processResult(verdictReply(true));
    EXPECT_EQ(callback->answers, std::vector<std::string>{"cancel"});

    // Finishing the SDK reports the cancel to the delegate with status 0 and resets the flags, so
    // onFaceMapResultCancel is false again.
    processor->onFaceTecSDKCompletelyDone();
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_TRUE(delegate->calls[0].cancelled);
    EXPECT_EQ(delegate->calls[0].result->status(), 0);
    EXPECT_FALSE(processor->onFaceMapResultCancel()) << "flags are reset for the next session";
}

}  // namespace
}  // namespace kavri::test
