/*
 * Tests the segmentation service in its two capture modes, chosen through CaptureModeScope. In
 * automatic mode, each frame that arrives more than 500 ms after the last attempt is scaled and
 * sent. In user-selected mode, only a picture the user took and kept is sent. Replies are matched
 * to sent requests by id. A reply with corners keeps the sent frame for its side, trims the data
 * center caches to that frame, purges the sender and stops. Frames come from the fixture's
 * deliver, and time moves through its wall clock.
 */
#include "services/KavriSegmentationService.hpp"

#include <gtest/gtest.h>

#include "DocumentServiceFakes.hpp"
#include "networking/websockets/SegmentationRequest.hpp"
#include "store/KavriCachedDataProvider.hpp"

namespace kavri::test {
namespace {

using ::testing::ElementsAre;

class SegmentationServiceTest : public SegmentationFixture {
protected:
    // Returns the request at that index as a SegmentationRequest, giving access to its image and
    // packed bytes.
    std::shared_ptr<const SegmentationRequest> sentRequest(size_t index) const {
        return sender->request<SegmentationRequest>(index);
    }
};

TEST_F(SegmentationServiceTest, StartSetsTheCameraUpAndRunsWithTheConfiguredMode) {
    // false selects automatic mode; the test below flips the same configuration flag directly.
    CaptureModeScope mode(false);
    segmentation->start(SessionState::FRONT_SEGMENTATION);
    EXPECT_THAT(states->states(), ElementsAre(ServiceState::STARTED, ServiceState::RUNNING));
    EXPECT_THAT(camera->calls, ElementsAre("switchMode", "forceFocusCheck", "unfreeze", "switchToRearCamera"));
    EXPECT_FALSE(segmentation->shouldOCRSelectByUser());

    // A start while running only picks up the mode again.
    KavriSDK::shared().config().shouldOCRSelectByUser = true;
    // A start while RUNNING adds no state changes and no camera calls (still 2 and 4); it only
    // re-reads the flag.
    segmentation->start(SessionState::FRONT_SEGMENTATION);
    EXPECT_TRUE(segmentation->shouldOCRSelectByUser());
    EXPECT_EQ(states->states().size(), 2u);
    EXPECT_EQ(camera->calls.size(), 4u);
}

// Automatic mode: the newest frame goes out scaled to 352 wide, JPEG 0.7, as one SEGMENTATION
// request with "scale_back", "guess_orientation" and "image" in this order.
TEST_F(SegmentationServiceTest, AutomaticModeSendsTheNewestFrameScaledTo352Wide) {
    struct Case {
        int width, height;
        double sentHeight;
    };
    // Both frames are 9:16. 352 × 1920 / 1080 = 625.8 and 352 × 1280 / 720 = 625.8, both sent as
    // 625 high, so the height is truncated, not rounded.
    for (const Case& c : {Case{1080, 1920, 625}, Case{720, 1280, 625}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        CaptureModeScope mode(false);
        const size_t before = sender->sent().size();
        segmentation->start(SessionState::BACK_SEGMENTATION);
        LogCapture log;
        // 501 ms clears the spacing measured from the start; at exactly 500 ms the frame would be
        // skipped.
        advanceWallMillis(501);
        deliver(c.width, c.height, 4242);
        ASSERT_EQ(sender->sent().size(), before + 1);

        auto request = sentRequest(before);
        ASSERT_NE(request, nullptr);
        const auto& image = request->data->image;
        EXPECT_EQ(jpegSize(image), (platform::Size{352, c.sentHeight}));
        // Quality is estimated from the JPEG data, hence a tolerance of 2 around 70.
        EXPECT_NEAR(jpegQuality(image), 70, 2);
        using namespace wire;
        // The packed bytes are compared byte for byte, so the three map entries must appear in
        // exactly this order.
        const Bytes payload = map(3) + kv("scale_back", boolean(true)) + kv("guess_orientation", boolean(true)) +
                              kv("image", binary(image));
        EXPECT_EQ(request->packedBytes(),
                  requestHead(6, positive(request->id), "SEGMENTATION", "SESSION", "BACK_SEGMENTATION") +
                      kv("data", payload));
        EXPECT_TRUE(log.contains("SegmentationService | Sending image " + std::to_string(image.size() / 1024) +
                                 " KB (352 x " + std::to_string(static_cast<int>(c.sentHeight)) + ")"));
        // The cached last sending image keeps the frame's original size, not the 352-wide copy
        // that was sent.
        EXPECT_EQ(KavriCachedDataProvider::shared().getLastSendingImage()->size(),
                  (platform::Size{static_cast<double>(c.width), static_cast<double>(c.height)}));
        segmentation->stop();
    }
}

TEST_F(SegmentationServiceTest, FramesAreTakenOnlyMoreThan500MsAfterTheLastAttempt) {
    CaptureModeScope mode(false);
    segmentation->start(SessionState::FRONT_SEGMENTATION);
    advanceWallMillis(500);
    // At exactly 500 ms the frame is skipped; one more millisecond lets the next frame through.
    deliver(1080, 1920, 1);
    EXPECT_TRUE(sender->sent().empty());
    advanceWallMillis(1);
    deliver(1080, 1920, 2);
    EXPECT_EQ(sender->sent().size(), 1u);

    // The spacing counts from the end of the last attempt; a clock set back does not stall intake.
    advanceWallMillis(500);
    // 500 ms after the second attempt is again not more than 500, so frame 3 is skipped. Frame 4,
    // measured against a clock set back 60 s, still goes out.
    deliver(1080, 1920, 3);
    EXPECT_EQ(sender->sent().size(), 1u);
    clock->setWallMillis(clock->wallMillis() - 60'000);
    deliver(1080, 1920, 4);
    EXPECT_EQ(sender->sent().size(), 2u);
}

TEST_F(SegmentationServiceTest, IncompleteInputIsSkippedWithAWarningButCountsForTheSpacing) {
    CaptureModeScope mode(false);
    segmentation->start(SessionState::FRONT_SEGMENTATION);
    LogCapture log;
    // Each bad input waits 501 ms, because a skipped input still counts as an attempt for the
    // spacing.
    advanceWallMillis(501);
    segmentation->notify(KavriDataCenterContentType::Image, nullptr);
    EXPECT_TRUE(log.contains("SegmentationService | WARNING: Not image input. Ignoring."));

    advanceWallMillis(501);
    // A frame delivered without its plane is rejected as inconsistent, so nothing is sent.
    deliver(1080, 1920, 7, /*withPlane=*/false);
    EXPECT_TRUE(log.contains("SegmentationService | WARNING: Not consistent input. Ignoring."));
    EXPECT_TRUE(sender->sent().empty());
}

TEST_F(SegmentationServiceTest, RepliesWithoutDocumentOrForUnknownRequestsLeaveAutomaticModeRunning) {
    CaptureModeScope mode(false);
    segmentation->start(SessionState::FRONT_SEGMENTATION);
    advanceWallMillis(501);
    deliver(1080, 1920, 11);
    ASSERT_EQ(sender->sent().size(), 1u);
    const int64_t id = sender->sent()[0]->identifier();

    // A reply for an unknown id, one with empty corners, and one with no corners all leave the
    // service RUNNING, with no purge and no result.
    segmentation->processResult(segmentationReply(id + 1000, Corners(1, 2, 300, 2, 300, 500, 1, 500)));
    segmentation->processResult(segmentationReply(id, Corners()));
    segmentation->processResult(segmentationReply(id, std::nullopt));
    EXPECT_EQ(segmentation->getOwnState(), ServiceState::RUNNING);
    EXPECT_EQ(sender->purges(), 0);
    EXPECT_TRUE(segmentation->documentImages().empty());
    EXPECT_EQ(segmentation->result(), nullptr);

    // Intake continues afterwards: the next spaced frame is sent as usual.
    advanceWallMillis(501);
    deliver(1080, 1920, 12);
    EXPECT_EQ(sender->sent().size(), 2u);
}

TEST_F(SegmentationServiceTest, ReplyWithCornersKeepsTheSentFrameForItsSideAndStops) {
    CaptureModeScope mode(false);
    segmentation->start(SessionState::FRONT_SEGMENTATION);
    advanceWallMillis(501);
    auto frame = deliver(1080, 1920, 21);
    advanceWallMillis(501);
    deliver(1080, 1920, 22);
    ASSERT_EQ(sender->sent().size(), 2u);
    const int64_t firstId = sender->sent()[0]->identifier();
    // Both sent frames stay cached until a reply picks one of them.
    ASSERT_EQ(dataCenter->imageCacheCount(), 2u);

    const Corners found(10, 20, 340, 22, 338, 240, 12, 236);
    LogCapture log;
    // Only the reply for the first request is given. Its frame (21) is kept with the size it was
    // sent at, 352 x 625, while the result records the original width, 1080.
    segmentation->processResult(segmentationReply(firstId, found));
    EXPECT_TRUE(log.contains("SegmentationService | Valid response received"));
    EXPECT_EQ(segmentation->getOwnState(), ServiceState::STOPPED);
    EXPECT_EQ(sender->purges(), 1);

    auto kept = segmentation->documentImage(SessionState::FRONT_SEGMENTATION);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->image->identifier(), 21u);
    EXPECT_EQ(kept->corners->array(), found.array());
    EXPECT_EQ(kept->imageWidth, 352);
    EXPECT_EQ(kept->imageHeight, 625);
    ASSERT_NE(segmentation->result(), nullptr);
    EXPECT_EQ(segmentation->result()->requestID, firstId);
    EXPECT_EQ(segmentation->result()->originalImageWidth, 1080);
    // The caches shrink to the kept frame and its plane, and the cached frame is the same object
    // that deliver returned.
    EXPECT_EQ(dataCenter->imageCacheCount(), 1u);
    EXPECT_EQ(dataCenter->getImageFromCache(21), frame);
    EXPECT_EQ(dataCenter->planeCacheCount(), 1u);

    // The records are gone: the same reply, or one for the other request, changes nothing.
    const auto statesBefore = states->states();
    segmentation->processResult(segmentationReply(firstId, Corners(1, 1, 2, 1, 2, 2, 1, 2)));
    segmentation->processResult(segmentationReply(firstId + 1, Corners(1, 1, 2, 1, 2, 2, 1, 2)));
    EXPECT_EQ(segmentation->documentImage(SessionState::FRONT_SEGMENTATION)->corners->array(), found.array());
    EXPECT_EQ(states->states(), statesBefore);
    EXPECT_EQ(sender->purges(), 1);

    // Kept for the later steps across a reset, but not into another session.
    segmentation->reset();
    EXPECT_EQ(segmentation->getOwnState(), ServiceState::INITIAL);
    EXPECT_NE(segmentation->documentImage(SessionState::FRONT_SEGMENTATION), nullptr);
    segmentation->clearDocumentImages();
    EXPECT_TRUE(segmentation->documentImages().empty());
    EXPECT_EQ(segmentation->result(), nullptr);
}

TEST_F(SegmentationServiceTest, AFrameLostFromTheCacheLeavesNoResultAndABreadcrumb) {
    auto breadcrumbs = std::make_shared<BreadcrumbRecorder>();
    ExtLog::setProvider(breadcrumbs);
    CaptureModeScope mode(false);
    segmentation->start(SessionState::FRONT_SEGMENTATION);
    advanceWallMillis(501);
    deliver(1080, 1920, 31);
    // Empties the cache after sending, so the frame a successful reply refers to can no longer be
    // found.
    dataCenter->clearImageCache();

    LogCapture log;
    segmentation->processResult(segmentationReply(sender->sent()[0]->identifier(), Corners(1, 1, 9, 1, 9, 9, 1, 9)));
    // The global provider is cleared before any assertion, so a failing check cannot leave the
    // recorder attached for other tests.
    ExtLog::setProvider(nullptr);
    EXPECT_TRUE(
        log.contains("WARNING: Suspicious situation - image used for successfull segmentation could not be "
                     "found again"));
    // One breadcrumb, ending in a count of 1. The service still stops, but keeps no result and no
    // image.
    EXPECT_THAT(breadcrumbs->breadcrumbs,
                ElementsAre("SegmentationService|Image used for segmentation could not be found again|1"));
    EXPECT_EQ(segmentation->result(), nullptr);
    EXPECT_TRUE(segmentation->documentImages().empty());
    EXPECT_EQ(segmentation->getOwnState(), ServiceState::STOPPED);
}

TEST_F(SegmentationServiceTest, UserSelectedModeSendsOnlyTheKeptPicture) {
    CaptureModeScope mode(true);
    segmentation->start(SessionState::FRONT_SEGMENTATION);
    // Clears the calls made by start, so only those from takePicture are counted.
    camera->calls.clear();
    advanceWallMillis(501);
    deliver(1080, 1920, 41);  // no capture asked for: not even looked at
    EXPECT_EQ(segmentation->lastImage(), nullptr);

    segmentation->takePicture();
    // Only one captureCurrentFrame call results, because a capture is already pending.
    segmentation->takePicture();  // a second tap before the review does nothing
    EXPECT_THAT(camera->calls, ElementsAre("captureCurrentFrame"));
    advanceWallMillis(501);
    auto taken = deliver(1080, 1920, 42);
    EXPECT_EQ(segmentation->lastImage(), taken);
    EXPECT_EQ(segmentation->getOwnState(), ServiceState::WAITING_FOR_INPUT);
    advanceWallMillis(501);
    deliver(1080, 1920, 43);  // the listener went with the taken picture
    EXPECT_EQ(segmentation->lastImage(), taken);
    EXPECT_TRUE(sender->sent().empty());

    // Keeping the picture sends it once but stays WAITING_FOR_INPUT until a reply arrives.
    segmentation->keepPicture();
    ASSERT_EQ(sender->sent().size(), 1u);
    EXPECT_EQ(segmentation->getOwnState(), ServiceState::WAITING_FOR_INPUT);

    // No document in it: the picture is kept for its side without corners and asked about again.
    const int64_t firstId = sender->sent()[0]->identifier();
    // Empty corners: the taken frame is kept with empty corners and sent again with the same image
    // bytes under a higher id. The result keeps the first id.
    segmentation->processResult(segmentationReply(firstId, Corners()));
    ASSERT_EQ(sender->sent().size(), 2u);
    EXPECT_GT(sender->sent()[1]->identifier(), firstId);
    EXPECT_EQ(sentRequest(1)->data->image, sentRequest(0)->data->image);
    auto kept = segmentation->documentImage(SessionState::FRONT_SEGMENTATION);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->image, taken);
    EXPECT_TRUE(kept->corners->isEmpty());
    EXPECT_EQ(segmentation->result()->requestID, firstId);
    EXPECT_EQ(segmentation->getOwnState(), ServiceState::WAITING_FOR_INPUT);

    // Found in the resent picture: the taken frame is kept with the corners.
    segmentation->processResult(
        segmentationReply(sender->sent()[1]->identifier(), Corners(5, 5, 300, 5, 300, 200, 5, 200)));
    EXPECT_EQ(segmentation->documentImage(SessionState::FRONT_SEGMENTATION)->image, taken);
    EXPECT_FALSE(segmentation->documentImage(SessionState::FRONT_SEGMENTATION)->corners->isEmpty());
    EXPECT_EQ(segmentation->getOwnState(), ServiceState::STOPPED);
}

TEST_F(SegmentationServiceTest, ReviewCanBeRetakenOrRestartedAndKeepingNothingGoesBackToCapture) {
    CaptureModeScope mode(true);
    segmentation->start(SessionState::FRONT_SEGMENTATION);
    // keepPicture with nothing taken changes nothing; the state stays RUNNING.
    segmentation->keepPicture();  // nothing taken yet
    EXPECT_EQ(segmentation->getOwnState(), ServiceState::RUNNING);

    segmentation->takePicture();
    advanceWallMillis(501);
    deliver(1080, 1920, 51);
    ASSERT_EQ(segmentation->getOwnState(), ServiceState::WAITING_FOR_INPUT);
    // Retake returns to RUNNING and clears both the taken image and the manual-capture flag.
    segmentation->retakePicture();
    EXPECT_EQ(segmentation->getOwnState(), ServiceState::RUNNING);
    EXPECT_EQ(segmentation->lastImage(), nullptr);
    EXPECT_FALSE(segmentation->isTakingPictureManually());

    segmentation->takePicture();
    advanceWallMillis(501);
    deliver(1080, 1920, 52);
    ASSERT_EQ(segmentation->getOwnState(), ServiceState::WAITING_FOR_INPUT);
    states->clear();
    // The restart discards the picture under review without sending it.
    segmentation->start(SessionState::FRONT_SEGMENTATION);  // a start during the review starts over
    EXPECT_THAT(states->states(), ElementsAre(ServiceState::STARTED, ServiceState::RUNNING));
    EXPECT_EQ(segmentation->lastImage(), nullptr);
    EXPECT_TRUE(sender->sent().empty());
}

}  // namespace
}  // namespace kavri::test
