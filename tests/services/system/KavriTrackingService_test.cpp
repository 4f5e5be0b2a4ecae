#include "services/system/KavriTrackingService.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "BreadcrumbRecorder.hpp"
#include "ManualClockFixture.hpp"
#include "basics/ExtLog.hpp"
#include "tests/tracker/SyntheticDocumentScene.hpp"
#include "tracker/core/HybridTracker.hpp"

namespace kavri {
namespace {

using namespace std::chrono_literals;
using test::BreadcrumbRecorder;
using test::SyntheticDocumentScene;

const SyntheticDocumentScene& scene() {
    static const SyntheticDocumentScene instance;
    return instance;
}

// A '420f' camera frame whose luminance plane is `gray`, with rows padded beyond the width.
std::shared_ptr<KavriImage> cameraFrame(const cv::Mat& gray, uint64_t identifier,
                                        KavriImage::ImageFormat format = KavriImage::ImageFormat::grayscale) {
    const size_t stride = static_cast<size_t>(gray.cols) + 40;
    auto buffer = platform::PixelBuffer::createWithBytesPerRow(
        gray.cols, gray.rows, platform::PixelFormat::k420YpCbCr8BiPlanarFullRange, {stride, stride});
    for (int row = 0; row < gray.rows; ++row) {
        uint8_t* line = buffer->baseAddressOfPlane(0) + static_cast<size_t>(row) * stride;
        std::memcpy(line, gray.ptr(row), static_cast<size_t>(gray.cols));
        std::memset(line + gray.cols, 0xEE, 40);  // padding that must not reach the tracker
    }
    std::memset(buffer->baseAddressOfPlane(1), 128, buffer->bytesPerRowOfPlane(1) * buffer->heightOfPlane(1));
    return std::make_shared<KavriImage>(buffer, format, identifier, false, nullptr);
}

Corners cornersOf(const std::array<cv::Point2f, 4>& c, float factor = 1) {
    return Corners(c[0].x * factor, c[0].y * factor, c[1].x * factor, c[1].y * factor, c[2].x * factor, c[2].y * factor,
                   c[3].x * factor, c[3].y * factor);
}

constexpr float kCornerTolerance = 1.5f;

// The corners the reading and security steps take from a result lie on the document's true
// corners, each of the four (a bias of the far edges shows on the right and bottom ones).
void expectCornersOnTheDocument(const KavriTrackingResult& result, const std::array<cv::Point2f, 4>& truth) {
    const auto corners = result.corners()->array();
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners[2 * i], truth[i].x, kCornerTolerance) << "corner " << i;
        EXPECT_NEAR(corners[2 * i + 1], truth[i].y, kCornerTolerance) << "corner " << i;
    }
}

class RecordingListener : public KavriTrackingServiceListener {
public:
    void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) override {
        std::unique_lock lock(mutex_);
        results_.push_back(result);
        changed_.notify_all();
        // A test may hold the frame in flight here.
        changed_.wait_for(lock, 10s, [this] { return !holding_; });
    }
    /// Waits (bounded) until `count` results arrived.
    bool waitFor(size_t count, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return results_.size() >= count; });
    }
    void hold(bool value) {
        std::lock_guard lock(mutex_);
        holding_ = value;
        changed_.notify_all();
    }
    std::vector<std::shared_ptr<KavriTrackingResult>> results() {
        std::lock_guard lock(mutex_);
        return results_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<KavriTrackingResult>> results_;
    bool holding_ = false;
};

class KavriTrackingServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataCenter = std::make_shared<KavriDataCenter>();
        service = std::make_shared<KavriTrackingService>(tracker, dataCenter);
        dataCenter->addListener(KavriDataCenterContentType::Plane, service);
        service->addListener(listener);
    }
    void TearDown() override {
        // A frame may still be tracked on the global queue; let it end before the fixture goes.
        listener->hold(false);
        EXPECT_TRUE(platform::MainRunLoop::shared().runUntilIdle(std::chrono::seconds(60)));
        dataCenter->shutdown();
    }

    bool start(const std::shared_ptr<KavriImage>& image, const Corners& corners) {
        std::promise<bool> outcome;
        service->startTracking(image, corners, [&](bool ok) { outcome.set_value(ok); });
        auto future = outcome.get_future();
        EXPECT_EQ(future.wait_for(30s), std::future_status::ready);
        return future.get();
    }

    // Pushes a full-colour frame and the plane of the same picture, as the camera does.
    std::shared_ptr<KavriImage> push(const test::SceneFrame& frame, uint64_t identifier) {
        auto image = cameraFrame(frame.gray, identifier, KavriImage::ImageFormat::full);
        dataCenter->pushNewImage(image);
        dataCenter->pushNewPlane(cameraFrame(frame.gray, identifier));
        return image;
    }

    std::shared_ptr<KavriTracker> tracker = std::make_shared<KavriTracker>();
    std::shared_ptr<KavriDataCenter> dataCenter;
    std::shared_ptr<KavriTrackingService> service;
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
};

TEST_F(KavriTrackingServiceTest, TracksEveryAnnouncedPlaneAndTellsEachListener) {
    const auto card = scene().render(test::DocumentPose{}, {}, 0);
    EXPECT_FALSE(service->isTrackingActive());
    {
        test::LogCapture log;
        ASSERT_TRUE(start(cameraFrame(card.gray, 1), cornersOf(card.corners)));
        EXPECT_TRUE(log.contains("TrackingService | Starting tracking"));
    }
    EXPECT_TRUE(service->isTrackingActive());
    EXPECT_EQ(tracker->getTargetWidth(), 800);

    auto second = std::make_shared<RecordingListener>();
    service->addListener(second);
    service->addListener(second);  // once only
    const auto image = push(card, 1001);
    ASSERT_TRUE(listener->waitFor(1));
    ASSERT_TRUE(second->waitFor(1));
    const auto result = listener->results().front();
    EXPECT_EQ(result, second->results().front());
    EXPECT_TRUE(result->successfull);
    EXPECT_EQ(result->imageIdentifier, 1001u);
    EXPECT_EQ(result->image, image);
    EXPECT_EQ(result->targetWidth, 800);
    EXPECT_EQ(result->targetHeight, 507);
    expectCornersOnTheDocument(*result, card.corners);

    // A frame without the document: a result all the same, untracked, with the colour image.
    test::FrameEffects none;
    none.documentVisible = false;
    const auto emptyImage = push(scene().render(test::DocumentPose{}, none, 1), 1002);
    ASSERT_TRUE(listener->waitFor(2));
    const auto untracked = listener->results()[1];
    EXPECT_FALSE(untracked->successfull);
    EXPECT_EQ(untracked->imageIdentifier, 0u);
    EXPECT_EQ(untracked->targetWidth, 0);
    EXPECT_EQ(untracked->homography.getAt(0, 0), 0.0f);
    EXPECT_EQ(untracked->image, emptyImage);
    ASSERT_TRUE(second->waitFor(2));
    EXPECT_EQ(second->results().size(), 2u);

    // Removed listeners hear nothing more; a stopped service tracks nothing.
    service->removeListener(second);
    service->removeListener(std::make_shared<RecordingListener>());
    push(card, 1003);
    ASSERT_TRUE(listener->waitFor(3));
    service->stopTracking();
    EXPECT_FALSE(service->isTrackingActive());
    service->notify(KavriDataCenterContentType::Plane, nullptr);
    // Start again: the next result is of a plane pushed after the restart, never of the stopped one.
    ASSERT_TRUE(start(cameraFrame(card.gray, 1), cornersOf(card.corners)));
    push(card, 1004);
    ASSERT_TRUE(listener->waitFor(4));
    EXPECT_EQ(listener->results()[3]->imageIdentifier, 1004u);
    EXPECT_EQ(second->results().size(), 2u);
}

// A tracker that has lost the document searches only some frames; a frame it skips still reaches
// every listener as an untracked result with its colour image.
TEST_F(KavriTrackingServiceTest, FramesSkippedWhileLostStillReachTheListeners) {
    const auto card = scene().render(test::DocumentPose{}, {}, 0);
    ASSERT_TRUE(start(cameraFrame(card.gray, 1), cornersOf(card.corners)));
    test::FrameEffects none;
    none.documentVisible = false;
    const auto empty = scene().render(test::DocumentPose{}, none, 1);
    uint64_t identifier = 2000;
    size_t expected = 0;
    const auto pushAndWait = [&](const test::SceneFrame& frame) {
        const auto image = push(frame, ++identifier);
        EXPECT_TRUE(listener->waitFor(++expected));
        const auto result = listener->results().back();
        EXPECT_EQ(result->image, image);
        return result;
    };
    ASSERT_TRUE(pushAndWait(card)->successfull);
    for (int lost = 0; lost < HybridTracker::lostSearchInterval + 1; ++lost)
        EXPECT_FALSE(pushAndWait(empty)->successfull);
    // A shadow changes the view, and its lifting a little changes it again, which spends the search
    // held in reserve: the card, back on the next frame, is skipped, then found.
    test::FrameEffects shadow = none;
    shadow.gain = 0.5;
    EXPECT_FALSE(pushAndWait(scene().render(test::DocumentPose{}, shadow, 1))->successfull);
    shadow.gain = 0.75;
    EXPECT_FALSE(pushAndWait(scene().render(test::DocumentPose{}, shadow, 1))->successfull);
    const auto skipped = pushAndWait(card);
    EXPECT_FALSE(skipped->successfull);
    EXPECT_EQ(skipped->imageIdentifier, 0u);
    EXPECT_EQ(skipped->homography.getAt(0, 0), 0.0f);
    const auto found = pushAndWait(card);
    EXPECT_TRUE(found->successfull);
    EXPECT_EQ(found->imageIdentifier, identifier);
}

// The identification screen starts the service: from then on it hears the frame store's planes
// (twice started, it still tracks each plane once).
TEST_F(KavriTrackingServiceTest, StartPutsTheServiceOnTheFrameStoresPlanes) {
    dataCenter->removeListener(service);
    const auto card = scene().render(test::DocumentPose{}, {}, 0);
    ASSERT_TRUE(start(cameraFrame(card.gray, 1), cornersOf(card.corners)));
    {
        test::LogCapture log;
        service->start();
        service->start();
        EXPECT_TRUE(log.contains("TrackingService | Started"));
    }
    push(card, 5002);
    ASSERT_TRUE(listener->waitFor(1));
    EXPECT_EQ(listener->results().front()->imageIdentifier, 5002u);
    push(card, 5003);
    ASSERT_TRUE(listener->waitFor(2));
    EXPECT_EQ(listener->results()[1]->imageIdentifier, 5003u) << "a plane tracked twice";
}

TEST_F(KavriTrackingServiceTest, DropsAnnouncementsWhileAFrameIsInFlight) {
    const auto card = scene().render(test::DocumentPose{}, {}, 0);
    ASSERT_TRUE(start(cameraFrame(card.gray, 1), cornersOf(card.corners)));
    listener->hold(true);
    push(card, 2001);
    ASSERT_TRUE(listener->waitFor(1));
    // The first frame is still with its listener: this announcement is dropped. Had it been taken,
    // it would track the newest plane, 2001, a second time.
    service->notify(KavriDataCenterContentType::Plane, nullptr);
    listener->hold(false);
    // The frame in flight ends just after its listener returns; announcements until then are
    // dropped too, so push until one is taken.
    uint64_t identifier = 2002;
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (!listener->waitFor(2, 100ms) && std::chrono::steady_clock::now() < giveUp) push(card, identifier++);
    const auto results = listener->results();
    ASSERT_GE(results.size(), 2u);
    EXPECT_EQ(results[0]->imageIdentifier, 2001u);
    EXPECT_GE(results[1]->imageIdentifier, 2002u);
}

TEST_F(KavriTrackingServiceTest, ThrowingListenerNeitherStopsTrackingNorSilencesTheOthers) {
    struct Throwing : KavriTrackingServiceListener {
        void onTrackerResult(const std::shared_ptr<KavriTrackingResult>&) override {
            throw std::runtime_error("listener broke");
        }
    };
    service->removeListener(listener);
    service->addListener(std::make_shared<Throwing>());
    service->addListener(listener);
    const auto card = scene().render(test::DocumentPose{}, {}, 0);
    ASSERT_TRUE(start(cameraFrame(card.gray, 1), cornersOf(card.corners)));
    test::LogCapture log;
    push(card, 4001);
    ASSERT_TRUE(listener->waitFor(1));
    // Frames after it are still taken: the frame in flight was released.
    uint64_t identifier = 4002;
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (!listener->waitFor(2, 100ms) && std::chrono::steady_clock::now() < giveUp) push(card, identifier++);
    ASSERT_GE(listener->results().size(), 2u);
    EXPECT_TRUE(service->isTrackingActive());
    EXPECT_TRUE(log.contains("TrackingService | ERROR: Tracking listener failed: listener broke"));
}

TEST_F(KavriTrackingServiceTest, StillPhotoIsRedrawnToFrameSize) {
    // A 2160 × 3840 photo: redrawn to 1080 × 1920, its corners halved.
    const auto card = scene().render(test::DocumentPose{}, {}, 0);
    cv::Mat large, rgba;
    cv::resize(card.gray, large, cv::Size(2160, 3840), 0, 0, cv::INTER_LINEAR);
    cv::cvtColor(large, rgba, cv::COLOR_GRAY2RGBA);
    auto photo =
        std::make_shared<KavriImage>(nullptr, KavriImage::ImageFormat::full, 5, true, platform::Bitmap::make(rgba));
    ASSERT_TRUE(start(photo, cornersOf(card.corners, 2)));
    EXPECT_NEAR(tracker->getTargetWidth(), 800, 2);
    push(card, 3001);
    ASSERT_TRUE(listener->waitFor(1));
    EXPECT_TRUE(listener->results()[0]->successfull);
    expectCornersOnTheDocument(*listener->results()[0], card.corners);
}

TEST_F(KavriTrackingServiceTest, FailedStartsReportTheirCornersAndKeypoints) {
    auto provider = std::make_shared<BreadcrumbRecorder>();
    ExtLog::setProvider(provider);
    const auto card = scene().render(test::DocumentPose{}, {}, 0);
    {
        test::LogCapture log;
        // Corners of zero width: no target.
        EXPECT_FALSE(start(cameraFrame(card.gray, 1), Corners(12.7f, 30, 12.7f, 30, 810, 540, 10, 538)));
        EXPECT_TRUE(log.contains("TrackingService | ERROR: Tracking init failed"));
    }
    EXPECT_FALSE(service->isTrackingActive());
    const float nan = std::nanf("");
    const auto inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(start(cameraFrame(card.gray, 1), Corners(nan, 0, 100, 0, 100, 100, 0, 100)));
    EXPECT_FALSE(start(cameraFrame(card.gray, 1), Corners(0, 0, inf, 0, 100, 100, 0, 100)));
    // Neither a camera frame nor a photo.
    EXPECT_FALSE(start(std::make_shared<KavriImage>(nullptr, KavriImage::ImageFormat::full, 1, false, nullptr),
                       cornersOf(card.corners)));
    ExtLog::setProvider(nullptr);
    ASSERT_EQ(provider->breadcrumbs.size(), 4u);
    EXPECT_EQ(provider->breadcrumbs[0],
              "TrackingService|Initialization failed. Corners: (12,30),(12,30),(810,540),(10,538) Keypoints: 0|1");
    EXPECT_EQ(provider->breadcrumbs[1],
              "TrackingService|Initialization failed. Corners: (0,0),(100,0),(100,100),(0,100) Keypoints: 0|1");

    // A target that cannot be learned reports the keypoints of the first detection.
    ExtLog::setProvider(provider);
    cv::Mat blank(1920, 1080, CV_8UC1, cv::Scalar(120));
    cv::circle(blank, cv::Point(500, 900), 40, cv::Scalar(20), cv::FILLED);
    EXPECT_FALSE(start(cameraFrame(blank, 1), Corners(140, 700, 939, 700, 939, 1204, 140, 1204)));
    ExtLog::setProvider(nullptr);
    ASSERT_EQ(provider->breadcrumbs.size(), 5u);
    EXPECT_EQ(provider->breadcrumbs[4],
              "TrackingService|Initialization failed. Corners: (140,700),(939,700),(939,1204),(140,1204) Keypoints: " +
                  std::to_string(tracker->getProfilingInfo().keypointCount) + "|1");
}

}  // namespace
}  // namespace kavri
