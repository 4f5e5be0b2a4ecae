/*
 * Tests the FaceTec liveness step: how a start prepares the channel, how a recorded scan becomes
 * one request or none, and how a reply becomes a posted verdict. record builds scans of plain gray
 * squares, each 30 gray levels above the last from 20, so grayOf can tell after JPEG which picture
 * filled which place. relay pushes a scan into the data center, hands it to proceedVerification
 * and waits for the step's STOPPED. The waiter keeps every state of the test, so the caller passes
 * how many stops came before. Verdicts arrive as notifications, which observeVerdicts collects
 * into posted.
 */
#include "services/facetec_services/KavriFaceTecLivenessService.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <opencv2/core.hpp>

#include "SessionFlowFakes.hpp"
#include "StateRecorder.hpp"
#include "networking/websockets/facetec_liveness/FaceTecLivenessRequest.hpp"
#include "platform/foundation/BooleanObject.hpp"
#include "platform/media/Jpeg.hpp"

namespace kavri::test {
namespace {

/// A plain square of one gray level, so that each audit picture can be recognised after JPEG.
platform::BitmapPtr square(int gray) {
    // Sixteen by sixteen pixels, four channels, with the gray level in the three color channels
    // and full alpha.
    return platform::Bitmap::make(cv::Mat(16, 16, CV_8UC4, cv::Scalar(gray, gray, gray, 255)));
}

int grayOf(const Bytes& jpeg) {
    auto image = platform::Jpeg::decode(jpeg);
    // Reads the first channel of the middle pixel; a JPEG that does not decode gives -1, which no
    // tolerance in these tests accepts.
    return image ? image->pixels().at<cv::Vec4b>(8, 8)[0] : -1;
}

std::shared_ptr<KavriZoomImage> record(size_t images, std::optional<std::string> faceMap = "FACEMAP",
                                       std::optional<Bytes> firstImage = Bytes{1, 2, 3}) {
    std::vector<platform::BitmapPtr> bitmaps;
    // Picture i has gray 20 + 30 i, so seven pictures give 20, 50, 80, 110, 140, 170 and 200.
    for (size_t i = 0; i < images; ++i) bitmaps.push_back(square(static_cast<int>(20 + 30 * i)));
    return std::make_shared<KavriZoomImage>(std::move(faceMap), std::move(bitmaps), std::move(firstImage));
}

class FaceTecLivenessServiceTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        service->addObserver(waiter);
    }
    void TearDown() override {
        // Removes the verdict observer that observeVerdicts registers under the fixture, so the
        // shared notification center does not call into a finished test.
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        ManualClockTest::TearDown();
    }

    /// Pushes `zoomImage`, asks the service to send it and waits for the step to end.
    void relay(const std::shared_ptr<KavriZoomImage>& zoomImage, int stopsSoFar = 0) {
        // A null scan is not pushed, which leaves whatever scan the data center already holds.
        if (zoomImage) dataCenter->pushNewImage(zoomImage);
        service->proceedVerification(zoomImage);
        // The STOPPED being waited for is number stopsSoFar + 1, the end of this step.
        ASSERT_TRUE(waiter->waitFor(ServiceState::STOPPED, stopsSoFar + 1));
    }
    std::vector<std::shared_ptr<const FaceTecLivenessRequest>> requests() const {
        std::vector<std::shared_ptr<const FaceTecLivenessRequest>> typed;
        for (const auto& sent : channel->sent) {
            if (auto request = std::dynamic_pointer_cast<const FaceTecLivenessRequest>(sent)) typed.push_back(request);
        }
        return typed;
    }
    std::vector<bool> verdicts() { return posted; }
    void observeVerdicts() {
        platform::NotificationCenter::defaultCenter().addObserver(
            this,
            [this](const platform::Notification& notification) {
                // The notification's object carries the verdict; any other kind of object fails
                // the test.
                auto verdict = std::dynamic_pointer_cast<platform::BooleanObject>(notification.object);
                ASSERT_TRUE(verdict);
                posted.push_back(verdict->value);
            },
            Notifications::responseFacetecLiveness);
    }

    std::shared_ptr<FakeChannel> channel = std::make_shared<FakeChannel>();
    std::shared_ptr<KavriDataCenter> dataCenter = std::make_shared<KavriDataCenter>();
    std::shared_ptr<KavriFaceTecLivenessService> service =
        std::make_shared<KavriFaceTecLivenessService>(channel, dataCenter);
    std::shared_ptr<StateRecorder> waiter = std::make_shared<StateRecorder>();
    std::vector<bool> posted;
};

TEST_F(FaceTecLivenessServiceTest, StartPurgesTheQueueOnceAndIgnoresAStartWhileRunning) {
    service->start(SessionState::FACETEC_LIVENESS);
    service->start(SessionState::FACETEC_LIVENESS);
    // The second start while STARTED neither purges again nor changes the state.
    EXPECT_EQ(channel->count("purge"), 1u);
    EXPECT_EQ(service->getOwnState(), ServiceState::STARTED);
    // The running step is listed in tempServices until reset clears it, as the next test shows.
    EXPECT_EQ(service->tempServices(), std::vector<SessionState>{SessionState::FACETEC_LIVENESS});
    EXPECT_TRUE(channel->sent.empty()) << "a start sends nothing by itself";
}

TEST_F(FaceTecLivenessServiceTest, ResetOfARunningStepStopsItFirst) {
    auto recorder = std::make_shared<StateRecorder>();
    service->start(SessionState::FACETEC_LIVENESS);
    service->addObserver(recorder);
    service->reset();
    EXPECT_EQ(recorder->states(), (std::vector<ServiceState>{ServiceState::STOPPED, ServiceState::INITIAL}));
    EXPECT_TRUE(service->tempServices().empty());
}

TEST_F(FaceTecLivenessServiceTest, PayloadCarriesTheFaceMapTheFirstImageAsDeliveredAndEntriesTwoToFive) {
    // Five and seven pictures: entries after the fifth never travel, and the fifth fills the
    // sixth place.
    for (size_t count : {size_t{5}, size_t{7}}) {
        SCOPED_TRACE(count);
        channel->sent.clear();
        service->start(SessionState::FACETEC_LIVENESS);
        // The seven-picture run follows the five-picture run's stop, so it waits for the second
        // STOPPED.
        relay(record(count), count == 5 ? 0 : 1);
        auto sent = requests();
        ASSERT_EQ(sent.size(), 1u);
        const auto& request = *sent.front();
        EXPECT_EQ(request.command, Command::FACETEC_LIVENESS);
        EXPECT_EQ(request.state, SessionState::FACETEC_LIVENESS);
        const auto& payload = *request.data;
        EXPECT_EQ(payload.faceMap, "FACEMAP");
        // image1 is the first-image bytes unchanged; the scan's first bitmap, gray 20, is not
        // sent, and image2 to image5 carry grays 50 to 140.
        EXPECT_EQ(payload.image1, (Bytes{1, 2, 3}));
        EXPECT_NEAR(grayOf(payload.image2), 50, 3);
        EXPECT_NEAR(grayOf(payload.image3), 80, 3);
        EXPECT_NEAR(grayOf(payload.image4), 110, 3);
        EXPECT_NEAR(grayOf(payload.image5), 140, 3);
        EXPECT_EQ(payload.image6, payload.image5);
        EXPECT_EQ(service->getOwnState(), ServiceState::STOPPED);
    }
}

TEST_F(FaceTecLivenessServiceTest, UnusableRecordSendsNothingAndEndsTheStep) {
    struct Case {
        const char* what;
        std::shared_ptr<KavriZoomImage> zoomImage;
    };
    // Each case lacks one thing a request needs: a fifth picture, a face map, first-image bytes or
    // any scan at all.
    const std::vector<Case> cases{
        {"four pictures", record(4)},
        {"no face map", record(5, std::nullopt)},
        {"no first image", record(5, "FACEMAP", std::nullopt)},
        {"nothing relayed", nullptr},
    };
    int stops = 0;
    for (const auto& unusable : cases) {
        SCOPED_TRACE(unusable.what);
        service->start(SessionState::FACETEC_LIVENESS);
        // stops++ passes the number of stops so far, then counts this case's own stop.
        relay(unusable.zoomImage, stops++);
        EXPECT_TRUE(requests().empty());
        EXPECT_EQ(service->getOwnState(), ServiceState::STOPPED);
    }
}

TEST_F(FaceTecLivenessServiceTest, AScanThatCouldNotBeRelayedNeverSendsTheOlderScan) {
    service->start(SessionState::FACETEC_LIVENESS);
    relay(record(5));
    ASSERT_EQ(requests().size(), 1u);

    // The retry's scan could not be relayed: the store still holds the first, already sent scan.
    service->start(SessionState::FACETEC_LIVENESS);
    relay(nullptr, 1);
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(FaceTecLivenessServiceTest, OneScanGivesOneRequest) {
    // Each call runs in a started step, so that its end shows as a change to STOPPED.
    auto scan = record(5);
    service->start(SessionState::FACETEC_LIVENESS);
    relay(scan);
    service->start(SessionState::FACETEC_LIVENESS);
    // Relaying the same scan again sends nothing more.
    relay(scan, 1);
    EXPECT_EQ(requests().size(), 1u);

    // A newer scan goes out; a record that is no longer the newest does not.
    auto newer = record(6, "NEWER");
    service->start(SessionState::FACETEC_LIVENESS);
    relay(newer, 2);
    service->start(SessionState::FACETEC_LIVENESS);
    // The older scan is handed over without being pushed, so the data center's newest is still the
    // NEWER one and the old scan is not sent.
    service->proceedVerification(scan);
    ASSERT_TRUE(waiter->waitFor(ServiceState::STOPPED, 4));
    ASSERT_EQ(requests().size(), 2u);
    EXPECT_EQ(requests().back()->data->faceMap, "NEWER");
}

TEST_F(FaceTecLivenessServiceTest, ReplyPostsTheVerdictAfterResponseReceived) {
    using namespace wire;
    struct Case {
        const char* what;
        Bytes data;
        bool verdict;
    };
    // Builds a reply head of five keys; head(6) leaves room for a data key appended after it, and
    // head(5) is a whole reply without data.
    const auto head = [](int entries) {
        return map(entries) + kv("id", fixint(3)) + kv("command", str("FACETEC_LIVENESS")) +
               kv("version", str("2.10.0")) + kv("token", str("S")) + kv("next_state", str("FACETEC_LIVENESS"));
    };
    // Only a map whose result is true posts true; a false result, a reply without data and the
    // "not a map" reply all post false.
    const std::vector<Case> cases{
        {"true", head(6) + kv("data", map(2) + kv("result", boolean(true)) + kv("message", str(""))), true},
        {"false", head(6) + kv("data", map(1) + kv("result", boolean(false))), false},
        {"no payload", head(5), false},
        {"not a map", raw({0xc1}), false},
    };
    observeVerdicts();
    for (const auto& reply : cases) {
        SCOPED_TRACE(reply.what);
        posted.clear();
        // Resetting first lets each case start its own step from INITIAL.
        service->reset();
        service->start(SessionState::FACETEC_LIVENESS);
        service->processResult(reply.data);
        EXPECT_EQ(service->getOwnState(), ServiceState::RESPONSE_RECEIVED);
        // Exactly one verdict is posted for each reply, including replies that cannot be read.
        EXPECT_EQ(verdicts(), std::vector<bool>{reply.verdict});
    }
}

}  // namespace
}  // namespace kavri::test
