/*
 * Drives the document image capture service against a fake sender and fake segmentation results,
 * checking what it sends for each side and which state it ends in. Each test seeds segmented sides
 * through the fixture's segmentSide and starts the service for a capture step. It then waits on
 * the sender's count of sent messages or on the service's sendQueue before looking at the
 * requests. Requests are read back by position from the sender, so their indices depend on
 * everything the sender has received in that test.
 */
#include "services/KavriDocumentImageCaptureService.hpp"

#include <gtest/gtest.h>

#include "DocumentServiceFakes.hpp"
#include "networking/websockets/DocumentImageCaptureRequest.hpp"
#include "store/KavriCachedDataProvider.hpp"

namespace kavri::test {
namespace {

using ::testing::ElementsAre;

// Each test gets a service built on the fixture's sender and segmentation, so the sides seeded
// through segmentSide are the ones this service reads.
class DocumentImageCaptureServiceTest : public SegmentationFixture {
protected:
    // Returns the sent message at index as a capture request; the tests assert it is not null
    // before using it.
    std::shared_ptr<const DocumentImageCaptureRequest> capture(size_t index) const {
        return sender->request<DocumentImageCaptureRequest>(index);
    }
    std::shared_ptr<KavriDocumentImageCaptureService> service =
        std::make_shared<KavriDocumentImageCaptureService>(sender, segmentation);
};

TEST_F(DocumentImageCaptureServiceTest, SendsTheSidesFrameAtHalfSizeWithCornersInThatPictureAndStops) {
    segmentSide(SessionState::BACK_SEGMENTATION, 720, 1280, 8, Corners(176, 0, 352, 0, 352, 625, 0, 625));
    segmentSide(SessionState::FRONT_SEGMENTATION, 1080, 1920, 7, Corners(352, 625, 176, 0, 0, 0, 0, 625));
    auto observed = std::make_shared<StateRecorder>();
    service->addObserver(observed);
    LogCapture log;
    service->start(SessionState::FRONT_DOCUMENT_IMAGE_CAPTURE);
    ASSERT_TRUE(sender->waitForSent(3));

    // The capture is read at index 2, the third message the sender holds once waitForSent(3) has
    // returned.
    auto front = capture(2);
    ASSERT_NE(front, nullptr);
    const auto& image = front->data->documentImage;
    // The side is sent at half its segmented size: the front's 1080 x 1920 picture becomes 540 x
    // 960.
    EXPECT_EQ(jpegSize(image), (platform::Size{540, 960}));
    EXPECT_NEAR(jpegQuality(image), 60, 2);
    // Corners are moved into the half-size picture: x1 352 becomes 540, y1 625 becomes 960 and x2
    // 176 becomes 270, the same ratios that take 352 x 625 to 540 x 960.
    EXPECT_NEAR(front->data->corners->x1, 540, 0.01);
    EXPECT_NEAR(front->data->corners->y1, 960, 0.01);
    EXPECT_NEAR(front->data->corners->x2, 270, 0.01);
    using namespace wire;
    // The whole request is compared byte for byte: a head with the positive request id, the
    // command, "SESSION" and the step, then a data map of exactly two keys, corners first and
    // image second.
    EXPECT_EQ(front->packedBytes(),
              requestHead(6, positive(front->id), "DOCUMENT_IMAGE_CAPTURE", "SESSION", "FRONT_DOCUMENT_IMAGE_CAPTURE") +
                  kv("data", map(2) + kv("corners", cornersMap(*front->data->corners)) + kv("image", binary(image))));
    // The logged size is the JPEG's byte count divided by 1024 in whole numbers, followed by the
    // half-size dimensions.
    EXPECT_TRUE(log.contains("DocumentImageCaptureService | Sending image " + std::to_string(image.size() / 1024) +
                             " KB (540.0 x 960.0)"));
    // The last sent picture is recorded with the corners back in full-size pixels.
    auto last = KavriCachedDataProvider::shared().getLastSendingImage();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->size(), (platform::Size{1080, 1920}));

    // The back side uses its own picture although the front one is newer.
    service->start(SessionState::BACK_DOCUMENT_IMAGE_CAPTURE);
    ASSERT_TRUE(sender->waitForSent(4));
    ASSERT_NE(capture(3), nullptr);
    // The back's 720 x 1280 picture becomes 360 x 640, and its x2 of 352 and y3 of 625 become 360
    // and 640.
    EXPECT_EQ(jpegSize(capture(3)->data->documentImage), (platform::Size{360, 640}));
    EXPECT_NEAR(capture(3)->data->corners->x2, 360, 0.01);
    EXPECT_NEAR(capture(3)->data->corners->y3, 640, 0.01);

    // Lets the main run loop deliver the queued state changes before the observer's recorded
    // states are read.
    EXPECT_TRUE(platform::MainRunLoop::shared().runUntilIdle());
    EXPECT_EQ(observed->states().front(), ServiceState::STARTED);
    EXPECT_EQ(observed->states().back(), ServiceState::STOPPED);
}

TEST_F(DocumentImageCaptureServiceTest, WithoutASidePictureItStopsWithAWarningAndSendsNothing) {
    auto breadcrumbs = std::make_shared<BreadcrumbRecorder>();
    ExtLog::setProvider(breadcrumbs);
    auto observed = std::make_shared<StateRecorder>();
    service->addObserver(observed);
    LogCapture log;
    service->start(SessionState::BACK_DOCUMENT_IMAGE_CAPTURE);
    // Waits on the service's send queue with an empty task, so the sending that start queued has
    // run before anything is checked.
    service->sendQueue.sync([] {});
    // The breadcrumb provider is cleared before the assertions, so a failing check cannot leave it
    // installed for later tests.
    ExtLog::setProvider(nullptr);
    EXPECT_THAT(observed->states(), ElementsAre(ServiceState::STARTED, ServiceState::STOPPED));
    EXPECT_TRUE(log.contains("DocumentImageCaptureService | WARNING: Started but no segmentation image available "));
    EXPECT_THAT(breadcrumbs->breadcrumbs, ElementsAre("DocumentCapture|No segmentation image available|1"));
    EXPECT_TRUE(sender->sent().empty());
}

// A sending that finds the service no longer STARTED does nothing: here a second start queued
// behind a first sending and stopped from outside before it runs.
TEST_F(DocumentImageCaptureServiceTest, ASendingQueuedBeforeAStopSendsNothing) {
    segmentSide(SessionState::FRONT_SEGMENTATION, 1080, 1920, 7, Corners(1, 1, 300, 1, 300, 600, 1, 600));
    sender->closeGate();
    service->start(SessionState::FRONT_DOCUMENT_IMAGE_CAPTURE);
    ASSERT_TRUE(sender->waitForSent(2));  // the first sending waits inside send()
    service->start(SessionState::FRONT_DOCUMENT_IMAGE_CAPTURE);
    service->stop();
    sender->openGate();

    service->sendQueue.sync([] {});
    // Two is the count already reached before the gate opened, so the queued second start added
    // nothing.
    EXPECT_EQ(sender->sent().size(), 2u);
    EXPECT_EQ(service->getOwnState(), ServiceState::STOPPED);
}

}  // namespace
}  // namespace kavri::test
