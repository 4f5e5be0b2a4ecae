/*
 * Tests the service that confirms a segmented document side through the tracker. For each side it
 * takes the picture kept by segmentation and scales its corners from the segmentation reply's
 * space up to frame pixels. It hands both to the tracking service and sends the verdict as a
 * TRACKING_CONFIRMATION request. The fake tracking service records each picture and its corners
 * and answers at once, so results can be read right after start(). The real tracker answers later,
 * so that test waits on the sender. The sender, segmentation and camera come from
 * SegmentationFixture, whose segmentSide() also sends one request per side.
 */
#include "services/KavriTrackingConfirmationService.hpp"

#include <gtest/gtest.h>

#include "DocumentServiceFakes.hpp"
#include "networking/websockets/TrackingConfirmationRequest.hpp"
#include "services/system/KavriTrackingService.hpp"
#include "tracker/KavriTracker.hpp"

namespace kavri::test {
namespace {

/// Records what the tracker is asked to learn and answers with a fixed verdict at once.
class FakeTrackingService final : public KavriTrackingServiceProtocol {
public:
    // Calls the result closure before returning, so the service's confirmation request is already
    // sent when start() returns, unlike the real tracker.
    void startTracking(const std::shared_ptr<KavriImage>& image, const Corners& corners,
                       std::function<void(bool)> result) override {
        images.push_back(image);
        corners_.push_back(corners);
        result(verdict);
    }
    void stopTracking() override {}
    bool isTrackingActive() const override { return false; }
    void addListener(const std::shared_ptr<KavriTrackingServiceListener>&) override {}
    void removeListener(const std::shared_ptr<KavriTrackingServiceListener>&) override {}
    // Read at call time, so a test can change it between two starts to give each side its own
    // answer.
    bool verdict = true;
    std::vector<std::shared_ptr<KavriImage>> images;
    std::vector<Corners> corners_;
};

class TrackingConfirmationServiceTest : public SegmentationFixture {
protected:
    // The index counts every request the fixture's sender has sent, segmentation requests
    // included, so after two segmentSide() calls the first confirmation is at index 2.
    std::shared_ptr<const TrackingConfirmationRequest> confirmation(size_t index) const {
        return sender->request<TrackingConfirmationRequest>(index);
    }
    // Declared before the service so that it is already built when the service's initialiser
    // passes it in, because members initialise in declaration order.
    std::shared_ptr<FakeTrackingService> tracking = std::make_shared<FakeTrackingService>();
    std::shared_ptr<KavriTrackingConfirmationService> service =
        std::make_shared<KavriTrackingConfirmationService>(sender, segmentation, camera, tracking);
};

TEST_F(TrackingConfirmationServiceTest, LearnsTheSidesFrameWithCornersInFramePixelsAndSendsTheVerdict) {
    // The first two values give the space the corners are in (352 × 625 here), and every x is
    // scaled by frame width over 352 and every y by frame height over 625, so 176 becomes 540 and
    // 600 becomes 1843.2.
    segmentSide(SessionState::FRONT_SEGMENTATION, 1080, 1920, 5, Corners(352, 625, 176, 0, 10, 20, 0, 600));
    segmentSide(SessionState::BACK_SEGMENTATION, 720, 1280, 6, Corners(352, 625, 1, 1, 2, 2, 3, 3));
    // Drops the camera calls made during segmentation so that only those caused by the two starts
    // are compared: one ignoreFocusCheck each.
    camera->calls.clear();
    auto observed = std::make_shared<StateRecorder>();
    service->addObserver(observed);
    LogCapture log;
    tracking->verdict = false;
    service->start(SessionState::FRONT_TRACKING_CONFIRMATION);
    tracking->verdict = true;
    service->start(SessionState::BACK_TRACKING_CONFIRMATION);

    EXPECT_EQ(camera->calls, (std::vector<std::string>{"ignoreFocusCheck", "ignoreFocusCheck"}));
    // Two starts still yield a single STARTED for the observer.
    EXPECT_EQ(observed->states(), std::vector<ServiceState>{ServiceState::STARTED});
    ASSERT_EQ(tracking->images.size(), 2u);
    EXPECT_EQ(tracking->images[0]->identifier(), 5u);
    EXPECT_EQ(tracking->images[1]->identifier(), 6u);
    const float fx = 1080.0f / 352.0f, fy = 1920.0f / 625.0f;
    // Whole-array equality holds because the expected values are built with the same float factors
    // the service applies.
    EXPECT_EQ(tracking->corners_[0].array(), Corners(1080, 1920, 176 * fx, 0, 10 * fx, 20 * fy, 0, 600 * fy).array());
    // The back frame is 720 × 1280, so its space corner 352 × 625 maps exactly onto the frame
    // size.
    EXPECT_FLOAT_EQ(tracking->corners_[1].x1, 720);
    EXPECT_FLOAT_EQ(tracking->corners_[1].y1, 1280);

    // Two segmentation requests followed by the two confirmations, in start order.
    ASSERT_EQ(sender->sent().size(), 4u);
    using namespace wire;
    auto front = confirmation(2);
    ASSERT_NE(front, nullptr);
    // The false verdict travels under "data" as a one-entry map holding "confirmed", after the
    // request head carrying the command, token and state.
    EXPECT_EQ(front->packedBytes(),
              requestHead(6, positive(front->id), "TRACKING_CONFIRMATION", "SESSION", "FRONT_TRACKING_CONFIRMATION") +
                  kv("data", map(1) + kv("confirmed", boolean(false))));
    ASSERT_NE(confirmation(3), nullptr);
    EXPECT_TRUE(confirmation(3)->data->confirmed);
    EXPECT_EQ(confirmation(3)->state, SessionState::BACK_TRACKING_CONFIRMATION);
    EXPECT_TRUE(log.contains("TrackingConfirmationService | Sending confirmation request false"));
    EXPECT_TRUE(log.contains("TrackingConfirmationService | Sending confirmation request true"));

    // Every start sets the tracker up again and confirms again.
    service->start(SessionState::BACK_TRACKING_CONFIRMATION);
    EXPECT_EQ(sender->sent().size(), 5u);
}

TEST_F(TrackingConfirmationServiceTest, NothingIsSentWithoutASidePicture) {
    segmentSide(SessionState::FRONT_SEGMENTATION, 1080, 1920, 5, Corners(1, 1, 300, 1, 300, 300, 1, 300));
    // The back was never segmented, so there is no picture to learn and the start does nothing.
    service->start(SessionState::BACK_TRACKING_CONFIRMATION);  // the back side was never segmented
    service->start(SessionState::FRONT_OCR);                   // a state outside the table
    EXPECT_TRUE(tracking->images.empty());
    // The request from the front's segmentSide() is the only one, so neither start reached the
    // tracker or the sender.
    EXPECT_EQ(sender->sent().size(), 1u);  // the segmentation request only
}

// With the real tracker: the scene's document confirms, a picture kept without corners does not.
TEST_F(TrackingConfirmationServiceTest, TheRealTrackerConfirmsTheDocumentAndRefusesEmptyCorners) {
    // The real tracker reports its verdict asynchronously, which is why every check below first
    // waits for the send count to grow.
    auto trackingService = std::make_shared<KavriTrackingService>(std::make_shared<KavriTracker>(), dataCenter);
    auto real = std::make_shared<KavriTrackingConfirmationService>(sender, segmentation, camera, trackingService);
    // 352/1080 ≈ 0.326; scaling the scene's true corners down into the 352 × 625 space lets the
    // service's own upscale bring them back onto the document in the frame.
    const float toSent = 352.0f / 1080.0f;
    const auto found = sceneCorners(1080, 1920).multipliedBy(toSent, 625.0f / 1920.0f);
    segmentSide(SessionState::FRONT_SEGMENTATION, 1080, 1920, 5, *found);
    // Default-constructed corners give the tracker nothing to learn, and its verdict for the back
    // is false.
    segmentSide(SessionState::BACK_SEGMENTATION, 1080, 1920, 6, Corners());

    // Counts the two segmentation requests so that later indices are relative to them.
    const size_t before = sender->sent().size();
    real->start(SessionState::FRONT_TRACKING_CONFIRMATION);
    ASSERT_TRUE(sender->waitForSent(before + 1));
    ASSERT_NE(confirmation(before), nullptr);
    EXPECT_TRUE(confirmation(before)->data->confirmed);
    // A positive verdict leaves the tracker running; it is stopped at the end so that it does not
    // outlive the test.
    EXPECT_TRUE(trackingService->isTrackingActive());

    real->start(SessionState::BACK_TRACKING_CONFIRMATION);
    ASSERT_TRUE(sender->waitForSent(before + 2));
    ASSERT_NE(confirmation(before + 1), nullptr);
    EXPECT_FALSE(confirmation(before + 1)->data->confirmed);
    EXPECT_EQ(confirmation(before + 1)->state, SessionState::BACK_TRACKING_CONFIRMATION);
    trackingService->stopTracking();
}

}  // namespace
}  // namespace kavri::test
