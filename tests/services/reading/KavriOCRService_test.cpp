/*
 * Checks the reading step that sends document pictures with the OCR command, which runs one of two
 * roads. When segmentation marks the OCR as selected by the user, the service waits five seconds
 * and then sends that side's kept segmentation picture, cropped to its corners. Otherwise it
 * listens to the tracker, crops each tracked document, sends frames more than one second apart,
 * and after five seconds with nothing sent gives up with a negative TRACKING_CONFIRMATION. The
 * fixture builds segmentation and classification on a shared data center with a fake tracker and
 * the manual clock. Other tests cover tracker restarts on kept pictures, pictures dropped at stop,
 * reply handling and timer cancellation.
 */
#include "services/KavriOCRService.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <thread>

#include "ReadingStepFakes.hpp"
#include "WireBytes.hpp"
#include "basics/KavriImageProcessor.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "store/KavriCachedDataProvider.hpp"

namespace kavri::test {
namespace {

using S = ServiceState;
using namespace std::chrono_literals;

/// A processing step that keeps the shared image processor, and with it the picture making of
/// every sender queue, busy until released.
class HoldingStep : public KavriImageProcessor::OrderEntry {
public:
    // Signals that the processor entered this step, then blocks for at most ten real seconds until
    // released, and passes the image through unchanged.
    std::optional<KavriImageProcessor::RawImage> process(const KavriImageProcessor::RawImage& source) override {
        entered_.set_value();
        released_.get_future().wait_for(10s);
        return source;
    }
    // Returns false when nothing entered within ten seconds, so a test fails instead of hanging.
    bool waitUntilEntered() { return entered_.get_future().wait_for(10s) == std::future_status::ready; }
    // A std::promise takes one value, so each step can be released only once.
    void release() { released_.set_value(); }

private:
    std::promise<void> entered_;
    std::promise<void> released_;
};

/// Waits, for at most ten seconds of real time, until `condition` holds.
template <typename Condition>
bool waitUntil(Condition condition) {
    // Uses real steady time rather than the manual clock, because the condition changes on another
    // thread.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Yields instead of sleeping, to keep the wait short once the other thread gets there.
        std::this_thread::yield();
    }
    return true;
}

class OCRServiceTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        capture = std::make_shared<FakeCaptureService>();
        capture->timed = true;
        dataCenter = std::make_shared<KavriDataCenter>();
        segmentation = std::make_shared<KavriSegmentationService>(sender, dataCenter, capture);
        classification = std::make_shared<KavriClassificationService>(sender, segmentation, capture);
        // The service shares segmentation, classification and the fake tracker with the fixture,
        // so tests can prepare kept pictures and tracked frames directly.
        service = std::make_shared<KavriOCRService>(sender, segmentation, classification, capture, tracker);
        // Registered before any start, so `states` sees every transition.
        service->addObserver(states);
        RequestFactory::setSessionKey("SESSION");
    }
    void TearDown() override {
        // Stopping here ends timers and tracker listeners before the clock is torn down.
        service->stop();
        ManualClockTest::TearDown();
    }

    /// Keeps the document frame for the front side as the segmentation step does: corners in the
    /// pixels of the 352-wide picture it sent.
    void keepFrontPicture(std::shared_ptr<Corners> corners) {
        // 352 × 625 is the size of the picture segmentation sent. The full frame stays referenced
        // so the OCR step can crop it at full resolution.
        segmentation->setDocumentImage(SessionState::FRONT_SEGMENTATION, std::make_shared<DocumentImageReference>(
                                                                             documentFrame().image, corners, 352, 625));
    }
    void classify(const std::string& name, double probability) {
        auto verdict = std::make_shared<ClassificationResult>();
        verdict->classification = name;
        verdict->probability = probability;
        // Sets the classification that the OCR request lists under "classifications".
        classification->result->setClassification(verdict);
    }
    std::vector<SentMessage> sent() const {
        std::vector<SentMessage> messages;
        for (const auto& bytes : sender->sentBytes()) messages.emplace_back(bytes);
        return messages;
    }

    std::shared_ptr<RecordingSender> sender = std::make_shared<RecordingSender>();
    std::shared_ptr<FakeCaptureService> capture;
    std::shared_ptr<FakeTrackingService> tracker = std::make_shared<FakeTrackingService>();
    std::shared_ptr<KavriDataCenter> dataCenter;
    std::shared_ptr<KavriSegmentationService> segmentation;
    std::shared_ptr<KavriClassificationService> classification;
    std::shared_ptr<KavriOCRService> service;
    std::shared_ptr<StateRecorder> states = std::make_shared<StateRecorder>();
};

TEST_F(OCRServiceTest, UserSelectedRoadSendsTheKeptPictureCroppedToItsCornersAfterFiveSeconds) {
    // Selects the user-selected road, on which tracked frames are ignored.
    segmentation->setShouldOCRSelectByUser(true);
    // documentCorners(352 / 1080) scales the corners into the 352-wide picture, as the
    // segmentation step keeps them.
    keepFrontPicture(documentCorners(352.0f / 1080.0f));
    classify("DE_ID_2010", 0.93);

    service->start(SessionState::FRONT_OCR);
    EXPECT_EQ(states->states(), (std::vector<S>{S::STARTED, S::RUNNING}));
    // Start asks the capture service for a focus check at once.
    EXPECT_EQ(capture->calls, std::vector<std::string>{"forceFocusCheck@0"});
    // A tracker listener is added on this road too, even though its frames change nothing.
    EXPECT_EQ(tracker->listenerCount(), 1u);

    // Tracked frames change nothing on this road.
    tracker->deliver(trackedResult(true, 2, 100, 300, documentFrame().image));
    // 4999 ms sends nothing and the 1 ms that follows sends the picture, so the delay is exactly
    // five seconds.
    advance(platform::milliseconds(4999));
    EXPECT_TRUE(sender->sentBytes().empty());
    advance(platform::milliseconds(1));
    ASSERT_EQ(sender->sentBytes().size(), 1u);

    const auto message = sent()[0];
    EXPECT_EQ(message.keys(), (std::vector<std::string>{"id", "command", "version", "token", "state", "data"}));
    EXPECT_EQ(message.text("command"), "OCR");
    EXPECT_EQ(message.text("state"), "FRONT_OCR");
    EXPECT_EQ(message.text("token"), "SESSION");
    EXPECT_EQ(message.dataKeys(), (std::vector<std::string>{"image", "corners", "language", "classifications"}));
    // With the classification set above, the request carries "de" as its language.
    EXPECT_EQ(message.data("language").as<std::string>(), "de");
    const auto& classifications = message.data("classifications").via.array;
    ASSERT_EQ(classifications.size, 1u);
    // Each classification entry is a map whose first value is the classification name.
    EXPECT_EQ(classifications.ptr[0].via.map.ptr[0].val.as<std::string>(), "DE_ID_2010");

    // The corners kept in 352-wide pixels are scaled by 1080 / 352 onto the frame; the crop is
    // their bounding box, and the corners sent are relative to it.
    const auto inFrame = documentCorners(352.0f / 1080.0f)->multipliedBy(1080.0f / 352.0f);
    const auto box = inFrame->cgRect();
    const auto jpeg = jpegFacts(message.image());
    // The crop's size is the bounding box truncated to whole pixels.
    EXPECT_EQ(jpeg.width, static_cast<int>(box.width()));
    EXPECT_EQ(jpeg.height, static_cast<int>(box.height()));
    // The JPEG's estimated quality lies within 1.5 of 60.
    EXPECT_NEAR(jpeg.quality, 60, 1.5);
    // The expected corners are normalized to the crop, so the box's top-left corner becomes (0,
    // 0).
    const auto expected = inFrame->normalized()->array();
    const auto corners = message.corners();
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(corners[i], expected[i], 1e-3) << i;
    EXPECT_EQ(service->imagesSentCounter(), 1);
    // Sending does not end the step. Only the server's reply does.
    EXPECT_EQ(service->getOwnState(), S::RUNNING);
}

TEST_F(OCRServiceTest, SentFrontPictureIsKeptForTheFaceDocumentStepAndTheFeedbackSheet) {
    segmentation->setShouldOCRSelectByUser(true);
    keepFrontPicture(documentCorners(352.0f / 1080.0f));
    service->start(SessionState::FRONT_OCR);
    advanceSeconds(5);
    ASSERT_EQ(sender->sentBytes().size(), 1u);

    // After sending, the data center holds the front entry under FRONT_OCR, with the full frame
    // and its own 1080 × 1920 size.
    const auto kept = dataCenter->documentImage(SessionState::FRONT_OCR);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->image, documentFrame().image);
    EXPECT_EQ(kept->imageWidth, 1080);
    EXPECT_EQ(kept->imageHeight, 1920);
    // Corners in the frame's own pixels, so that the next step can scale picture and corners alike.
    const auto expected = documentCorners(352.0f / 1080.0f)->multipliedBy(1080.0f / 352.0f)->array();
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(kept->corners->array()[i], expected[i], 1e-3);
    // Only the side being read is stored.
    EXPECT_FALSE(dataCenter->documentImage(SessionState::BACK_OCR));
    // The shared cached provider also holds the last picture sent.
    EXPECT_TRUE(KavriCachedDataProvider::shared().getLastSendingImage());

    // A new session never sees this user's document.
    dataCenter->shutdown();
    EXPECT_FALSE(dataCenter->documentImage(SessionState::FRONT_OCR));
}

TEST_F(OCRServiceTest, KeptPictureWithoutCornersGoesOutWholeWithoutCornersAndClassifications) {
    segmentation->setShouldOCRSelectByUser(true);
    // Empty corners mark a kept picture with no document found.
    keepFrontPicture(std::make_shared<Corners>());
    service->start(SessionState::FRONT_OCR);
    advanceSeconds(5);
    ASSERT_EQ(sender->sentBytes().size(), 1u);
    const auto message = sent()[0];
    // No classification was set in this test, and with empty corners the "corners" key is left out
    // entirely.
    EXPECT_EQ(message.dataKeys(), (std::vector<std::string>{"image", "language", "classifications"}));
    EXPECT_EQ(message.data("classifications").via.array.size, 0u);
    const auto jpeg = jpegFacts(message.image());
    // Without corners the whole frame goes out at full size.
    EXPECT_EQ(jpeg.width, 1080);
    EXPECT_EQ(jpeg.height, 1920);
}

TEST_F(OCRServiceTest, UserSelectedRoadWithoutAKeptPictureOfTheSideSendsNothing) {
    segmentation->setShouldOCRSelectByUser(true);
    // Only the front is kept, so reading the back finds no picture of its side.
    keepFrontPicture(documentCorners(352.0f / 1080.0f));  // only the front side is kept
    service->start(SessionState::BACK_OCR);
    advanceSeconds(10);
    // Even after ten seconds nothing goes out, neither the picture nor a negative confirmation,
    // and the step keeps running.
    EXPECT_TRUE(sender->sentBytes().empty());
    EXPECT_EQ(service->getOwnState(), S::RUNNING);
}

TEST_F(OCRServiceTest, AutomaticRoadWithoutTrackingGivesUpWithANegativeTrackingConfirmation) {
    service->start(SessionState::BACK_OCR);
    // A failed tracking result counts as nothing sent.
    tracker->deliver(trackedResult(false, 2, 100, 300, documentFrame().image));
    advance(platform::milliseconds(4999));
    EXPECT_TRUE(sender->sentBytes().empty());
    // At exactly five seconds the step gives up.
    advance(platform::milliseconds(1));

    ASSERT_EQ(sender->sentBytes().size(), 1u);
    const auto message = sent()[0];
    EXPECT_EQ(message.text("command"), "TRACKING_CONFIRMATION");
    EXPECT_EQ(message.text("state"), "BACK_OCR");
    EXPECT_EQ(message.dataKeys(), std::vector<std::string>{"confirmed"});
    EXPECT_FALSE(message.data("confirmed").as<bool>());
    // Giving up stops the step, removes the listener and stops the tracker.
    EXPECT_EQ(states->states(), (std::vector<S>{S::STARTED, S::RUNNING, S::STOPPED}));
    EXPECT_EQ(tracker->listenerCount(), 0u);
    EXPECT_FALSE(tracker->active);
}

TEST_F(OCRServiceTest, AutomaticRoadPutsAStoppedTrackerBackOnTheKeptDocumentImage) {
    // A reading step started again after a reconnect: the disconnect stopped the tracker that the
    // tracking confirmation had left on the document.
    keepFrontPicture(std::make_shared<Corners>(88, 156.25f, 264, 156.25f, 264, 468.75f, 88, 468.75f));
    // The fake tracker starts out inactive, so start() restarts it on the kept frame.
    service->start(SessionState::FRONT_OCR);

    ASSERT_EQ(tracker->starts.size(), 1u);
    const auto& start = tracker->starts[0];
    EXPECT_EQ(start.image, documentFrame().image);
    const float w = static_cast<float>(start.image->width());
    const float h = static_cast<float>(start.image->height());
    const auto corners = start.corners.array();
    // The quarter-to-three-quarter box scales onto the frame's own size, whatever that size is.
    const std::array<float, 8> expected{w / 4, h / 4, 3 * w / 4, h / 4, 3 * w / 4, 3 * h / 4, w / 4, 3 * h / 4};
    for (size_t i = 0; i < corners.size(); ++i) EXPECT_NEAR(corners[i], expected[i], 0.01f) << i;

    // Tracked frames then reach the server as on the first run.
    tracker->deliver(trackedResult(true, 2, 100, 300, documentFrame().image));
    // Sending runs asynchronously, so the queue is drained before counting.
    runUntilIdle();
    ASSERT_EQ(sender->sentBytes().size(), 1u);
    EXPECT_EQ(sent()[0].text("command"), "OCR");
}

TEST_F(OCRServiceTest, AutomaticRoadGivenUpAndStartedAgainTracksTheKeptPictureOfItsOwnSide) {
    // Both sides kept, as when the back's reading step runs: the front's frame must not come back.
    const auto& front = documentFrame().image;
    // The back image shares the front's pixels and differs only by identifier, so only the pointer
    // tells which side was used.
    const auto back = std::make_shared<KavriImage>(front->buffer(), KavriImage::ImageFormat::full,
                                                   front->identifier() + 1, false, nullptr);
    const auto corners = std::make_shared<Corners>(88, 156.25f, 264, 156.25f, 264, 468.75f, 88, 468.75f);
    segmentation->setDocumentImage(SessionState::FRONT_SEGMENTATION,
                                   std::make_shared<DocumentImageReference>(front, corners, 352, 625));
    segmentation->setDocumentImage(SessionState::BACK_SEGMENTATION,
                                   std::make_shared<DocumentImageReference>(back, corners, 352, 625));
    const std::pair<SessionState, std::shared_ptr<KavriImage>> sides[] = {{SessionState::FRONT_OCR, front},
                                                                          {SessionState::BACK_OCR, back}};
    for (const auto& [reading, kept] : sides) {
        tracker->starts.clear();
        // While the tracker reports active, start() must leave it alone.
        tracker->active = true;  // left on the document by the tracking confirmation
        service->start(reading);
        // No restart while the tracker is active, even with kept pictures present.
        EXPECT_TRUE(tracker->starts.empty()) << rawValue(reading);
        // Nothing tracked: the step gives up, which ends the tracking, and the server names the
        // same step again.
        advanceSeconds(5);
        ASSERT_EQ(service->getOwnState(), S::STOPPED) << rawValue(reading);
        EXPECT_FALSE(tracker->active);
        // The give-up stopped the tracker, so this second start must restart it.
        service->start(reading);
        ASSERT_EQ(tracker->starts.size(), 1u) << rawValue(reading);
        // The restart must use the kept picture of the side being read, never the front's picture
        // when reading the back.
        EXPECT_EQ(tracker->starts[0].image.get(), kept.get()) << rawValue(reading);
        // Stopping here clears the run before the next side.
        service->stop();
    }
}

TEST_F(OCRServiceTest, PictureStillBeingMadeWhenTheStepStopsIsNotSent) {
    // An active tracker keeps start() from restarting it, so only the delivered frame matters.
    tracker->active = true;
    service->start(SessionState::FRONT_OCR);

    // Another sender queue keeps the image processor busy, so the tracked frame's picture waits
    // in the making once the service has taken it on.
    auto hold = std::make_shared<HoldingStep>();
    // Another thread occupies the shared image processor, so this service's picture waits for it.
    std::thread other([hold] {
        KavriImageProcessor::shared().process(KavriImageProcessor::ProcessingOrder(documentFrame().image, {hold}));
    });
    ASSERT_TRUE(hold->waitUntilEntered());

    const auto& frame = documentFrame().image;
    // A distinct image, so its use_count counts only the holders in this test and in the service.
    const auto image = std::make_shared<KavriImage>(frame->buffer(), KavriImage::ImageFormat::full,
                                                    frame->identifier() + 1, false, nullptr);
    tracker->deliver(trackedResult(true, 2, 100, 300, image));
    // Queued, the frame is held once more; taken on past the state check, its processing order
    // holds it too.
    EXPECT_TRUE(waitUntil([&] { return image.use_count() >= 3; }));

    // The verdict comes in meanwhile.
    service->stop();
    hold->release();
    other.join();
    // Once processing finishes, the drained queue must show the stopped step sent nothing.
    runUntilIdle();
    EXPECT_TRUE(sender->sentBytes().empty());
    EXPECT_EQ(service->imagesSentCounter(), 0);
}

TEST_F(OCRServiceTest, AutomaticRoadLeavesARunningTrackerAlone) {
    keepFrontPicture(std::make_shared<Corners>(88, 156.25f, 264, 156.25f, 264, 468.75f, 88, 468.75f));
    tracker->active = true;
    service->start(SessionState::FRONT_OCR);
    // An already running tracker is not restarted, even with a kept picture.
    EXPECT_TRUE(tracker->starts.empty());
}

TEST_F(OCRServiceTest, AutomaticRoadCropsTheTrackedDocumentAndTakesFramesMoreThanOneSecondApart) {
    // Active tracker: tracked frames are used directly and no restart happens.
    tracker->active = true;
    service->start(SessionState::FRONT_OCR);
    // Target 400 x 250 scaled by 2 and moved: corners (100, 300) ... (898, 798) in the frame.
    const auto frame = [&] { return trackedResult(true, 2, 100, 300, documentFrame().image); };

    tracker->deliver(frame());
    runUntilIdle();
    ASSERT_EQ(sender->sentBytes().size(), 1u);
    const auto message = sent()[0];
    EXPECT_EQ(message.text("command"), "OCR");
    const auto jpeg = jpegFacts(message.image());
    // The crop is the tracked corners' bounding box, 898 − 100 = 798 wide and 798 − 300 = 498
    // high.
    EXPECT_EQ(jpeg.width, 798);
    EXPECT_EQ(jpeg.height, 498);
    // The corners are sent relative to the crop.
    EXPECT_EQ(message.corners(), (std::array<float, 8>{0, 0, 798, 0, 798, 498, 0, 498}));

    // Exactly 1000 ms after the last picture is still too early.
    advance(platform::milliseconds(1000));
    tracker->deliver(frame());
    runUntilIdle();
    EXPECT_EQ(sender->sentBytes().size(), 1u) << "1000 ms after the last picture is too early";
    // At 1001 ms the next frame goes out, so the gap must be strictly over one second.
    advance(platform::milliseconds(1));
    tracker->deliver(frame());
    runUntilIdle();
    EXPECT_EQ(sender->sentBytes().size(), 2u);

    // The timer finds pictures sent and gives nothing up.
    advanceSeconds(5);
    EXPECT_EQ(sender->sentBytes().size(), 2u);
    EXPECT_EQ(service->getOwnState(), S::RUNNING);
}

TEST_F(OCRServiceTest, AutomaticRoadSkipsFramesWhoseDocumentIsNotWhollyInside) {
    service->start(SessionState::FRONT_OCR);
    const auto& image = documentFrame().image;
    struct Case {
        const char* what;
        std::shared_ptr<KavriTrackingResult> result;
        const char* warning;
    };
    // Scale 1 at the origin keeps the target at 400 × 250 before the overflowing matrix is
    // applied.
    auto atInfinity = trackedResult(true, 1, 0, 0, image);
    atInfinity->homography = Matrix3f(3e38f, 0, 0, 0, 1, 0, 0, 0, 1);  // x of the right corners overflows
    const Case cases[] = {
        {"left of the frame", trackedResult(true, 2, -0.5f, 300, image), "WARNING: Image is out of box"},
        {"below the frame", trackedResult(true, 2, 100, 1500, image), "WARNING: Image is out of box"},
        {"not finite", atInfinity, "WARNING: Image is out of box"},
        {"no full-colour frame", trackedResult(true, 2, 100, 300, nullptr), "WARNING: Image not found in cache "},
    };
    for (const auto& c : cases) {
        // Captures the log per case, so each warning is checked on its own.
        LogCapture log;
        tracker->deliver(c.result);
        runUntilIdle();
        EXPECT_TRUE(log.contains(c.warning)) << c.what;
        EXPECT_TRUE(sender->sentBytes().empty()) << c.what;
    }
    // The right edge exactly on the frame's width still fits: (1080 - 282) / 2 = 399 = w - 1.
    tracker->deliver(trackedResult(true, 2, 282, 300, image));
    runUntilIdle();
    EXPECT_EQ(sender->sentBytes().size(), 1u);
}

TEST_F(OCRServiceTest, RepliesSetTheReadDataAndTheStateSequence) {
    using namespace wire;
    const auto field = [](const std::string& type, const std::string& text) {
        // Each read field is a three-entry map of text, type and MRZ flag.
        return map(3) + kv("plain_text", str(text)) + kv("field_type", str(type)) + kv("mrz", boolean(false));
    };
    const auto reply = [&](std::optional<bool> success) {
        // The map header counts five entries when "data" follows and four without it.
        Bytes out = map(success ? 5 : 4) + kv("id", fixint(4)) + kv("command", str("OCR")) +
                    kv("version", str("2.10.0")) + kv("next_state", str("OCR_CONFIRMATION"));
        if (success) {
            out = out + kv("data", map(3) +
                                       kv("ocr_results", array(2) + field("lastname", "MUSTERMANN") +
                                                             field("birthdate", "12.08.1964")) +
                                       kv("ocr_success", boolean(*success)) + kv("document_number", fixint(1)));
        }
        return out;
    };
    struct Case {
        std::optional<bool> success;
        std::vector<S> states;
        size_t fields;
        int64_t documentNumber;
    };
    // A true success reports SUCCESS and RESPONSE_RECEIVED before stopping. A false success, or a
    // reply with no data, reports FAILURE. Without data there are no fields and the document
    // number stays 0.
    const Case cases[] = {
        {true, {S::STARTED, S::RUNNING, S::SUCCESS, S::RESPONSE_RECEIVED, S::STOPPED}, 2, 1},
        {false, {S::STARTED, S::RUNNING, S::FAILURE, S::STOPPED}, 2, 1},
        {std::nullopt, {S::STARTED, S::RUNNING, S::FAILURE, S::STOPPED}, 0, 0},
    };
    for (const auto& c : cases) {
        auto log = std::make_shared<StateRecorder>();
        // reset() clears the previous case's result and state before a new start.
        service->reset();
        service->addObserver(log);
        service->start(SessionState::FRONT_OCR);
        // Captured after start(), so only the lines logged while handling the reply are checked.
        LogCapture lines;
        service->processResult(reply(c.success));
        service->removeObserver(log);

        EXPECT_EQ(log->states(), c.states);
        // A result object exists even for a reply without data.
        ASSERT_TRUE(service->result());
        EXPECT_EQ(service->result()->results.size(), c.fields);
        EXPECT_EQ(service->result()->documentNumber, c.documentNumber);
        // The reply purges the outgoing queue.
        EXPECT_EQ(sender->calls().back(), "purge") << "pictures still queued are dropped";
        // What was read from the document never reaches the log.
        for (const auto& line : lines.lines()) {
            EXPECT_EQ(line.find("MUSTERMANN"), std::string::npos) << line;
            EXPECT_EQ(line.find("12.08.1964"), std::string::npos) << line;
        }
    }
    service->reset();
    // reset() drops the stored result.
    EXPECT_FALSE(service->result());
}

TEST_F(OCRServiceTest, StopAndRestartCancelTheReadingTimer) {
    // Stopped before the five seconds: no late negative confirmation.
    service->start(SessionState::FRONT_OCR);
    advanceSeconds(2);
    // Stopping at two seconds cancels the pending give-up.
    service->stop();
    advanceSeconds(10);
    EXPECT_TRUE(sender->sentBytes().empty());

    // A new run counts its own five seconds only.
    service->start(SessionState::FRONT_OCR);
    advanceSeconds(1);
    service->stop();
    advanceSeconds(1);
    // The earlier runs were stopped, so only this start's timer counts.
    service->start(SessionState::BACK_OCR);
    // The boundary is counted from this start, and the negative confirmation names BACK_OCR.
    advance(platform::milliseconds(4999));
    EXPECT_TRUE(sender->sentBytes().empty());
    advance(platform::milliseconds(1));
    ASSERT_EQ(sender->sentBytes().size(), 1u);
    EXPECT_EQ(sent()[0].text("state"), "BACK_OCR");
}

TEST_F(OCRServiceTest, SecondStartWhileRunningOnlyZeroesTheCounter) {
    tracker->active = true;
    service->start(SessionState::FRONT_OCR);
    tracker->deliver(trackedResult(true, 2, 100, 300, documentFrame().image));
    runUntilIdle();
    ASSERT_EQ(service->imagesSentCounter(), 1);
    // Starting again while running only zeroes the picture count. It neither switches the state to
    // BACK_OCR nor reports STARTED a second time.
    service->start(SessionState::BACK_OCR);
    EXPECT_EQ(service->imagesSentCounter(), 0);
    EXPECT_EQ(service->sessionState(), SessionState::FRONT_OCR);
    EXPECT_EQ(states->states(), (std::vector<S>{S::STARTED, S::RUNNING}));
}

}  // namespace
}  // namespace kavri::test
