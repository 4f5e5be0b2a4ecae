/*
 * Tests for the document-component step services: starting a component, sending entered data,
 * finishing, capturing an additional document image and confirming or rejecting it. Each test
 * drives a service through start, proceed or processResult. A FakeChannel keeps every sent
 * request, a StateRecorder observes state changes, and the manual clock is advanced by hand.
 * Replies are MessagePack maps built with the wire helpers and stepReply. The confirmation service
 * is built over the capture service and reads that service's captured image and the image id from
 * its replies, so the two are driven together.
 */
#include <gtest/gtest.h>

#include "SessionFlowFakes.hpp"
#include "StepServiceFixtures.hpp"
#include "networking/websockets/AddDocumentImageCaptureRequest.hpp"
#include "networking/websockets/DocumentImageConfirmationRequest.hpp"
#include "networking/websockets/SaveDocumentDataRequest.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "platform/media/Jpeg.hpp"
#include "services/KavriAdditionalDocumentImageCaptureService.hpp"
#include "services/KavriDocumentDataInputService.hpp"
#include "services/KavriDocumentImageConfirmationService.hpp"
#include "services/KavriFinishDocumentComponentService.hpp"
#include "services/KavriStartDocumentComponentService.hpp"
#include "store/KavriCachedDataProvider.hpp"

namespace kavri {
namespace {

using namespace test;

// Base fixture. Each test gets a fresh channel and recorder and the same factory session key, so
// nothing carries over between tests through them.
class DocumentComponentTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // Set after the clock fixture's own setup, so each test begins from the same key whatever
        // an earlier test set.
        RequestFactory::setSessionKey("key");
    }

    // Keeps every request a service sends in `sent`, in send order; tests index into it.
    std::shared_ptr<FakeChannel> channel = std::make_shared<FakeChannel>();
    // Observer that lists a service's states in the order they change.
    std::shared_ptr<StateRecorder> recorder = std::make_shared<StateRecorder>();
};

// One input-field config map with five entries, which must match the five kv pairs. The label is
// the type plus ".label", e.g. "IBAN.label". A dropdown gets a single option {label "Yes", value
// "y"}; a plain field gets an empty options array.
wire::Bytes inputConfig(const std::string& type, bool dropdown) {
    using namespace wire;
    return map(5) + kv("field_type", str(type)) + kv("field_label", str(type + ".label")) +
           kv("mandatory", boolean(true)) + kv("dropdown", boolean(dropdown)) +
           kv("options", dropdown ? array(1) + map(2) + kv("label", str("Yes")) + kv("value", str("y")) : array(0));
}

// Component payload with height_ratio 2, width_ratio 3 and two fields: IBAN as free text and OWNER
// as a dropdown. The tests below expect exactly these numbers back, so changing them means
// changing those expectations.
wire::Bytes componentPayload(const std::string& type) {
    using namespace wire;
    return map(4) + kv("document_type", str(type)) + kv("height_ratio", fixint(2)) + kv("width_ratio", fixint(3)) +
           kv("input_configs", array(2) + inputConfig("IBAN", false) + inputConfig("OWNER", true));
}

// The start service does not wait for its reply. start sends one START_DOCUMENT_COMPONENT request
// and goes STARTED then STOPPED at once. The analytics events are matched as exact strings,
// trailing '*' included.
TEST_F(DocumentComponentTest, StartStopsAtOnceSendsAndRecordsItsEvents) {
    AnalyticsCapture analytics;
    KavriStartDocumentComponentService service(channel);
    service.addObserver(recorder);
    service.start(SessionState::START_DOCUMENT_COMPONENT);
    EXPECT_EQ(recorder->states(), (std::vector{ServiceState::STARTED, ServiceState::STOPPED}));
    ASSERT_EQ(channel->sent.size(), 1u);
    EXPECT_EQ(channel->sent[0]->content(), "START_DOCUMENT_COMPONENT");
    EXPECT_EQ(sentState(channel->sent[0]), SessionState::START_DOCUMENT_COMPONENT);

    // The reply finds the stopped service all the same and leaves its state alone.
    service.processResult(stepReply("START_DOCUMENT_COMPONENT", "SHOW_DOCUMENT_INSTRUCTION"));
    EXPECT_EQ(service.getOwnState(), ServiceState::STOPPED);
    const auto events = analytics.events();
    EXPECT_NE(std::find(events.begin(), events.end(), "Start Document Component started*"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "Start Document Component finished*"), events.end());
}

// Only the exact camelCase names map to known kinds. "BankDocument" differs only in case and still
// maps to UNKNOWN, as does an unlisted name or a reply without data.
TEST_F(DocumentComponentTest, StartReplyKeepsTheComponentForTheScreens) {
    struct Case {
        std::optional<std::string> type;  // none: a reply without data
        DocumentComponentType expected;
    };
    for (const Case& c :
         {Case{"bankDocument", DocumentComponentType::BANK_DOCUMENT},
          Case{"utilityBill", DocumentComponentType::UTILITY_BILL},
          Case{"driversLicense", DocumentComponentType::DRIVER_LICENSE},
          Case{"UNKNOWN", DocumentComponentType::UNKNOWN}, Case{"insuranceCard", DocumentComponentType::UNKNOWN},
          Case{"BankDocument", DocumentComponentType::UNKNOWN}, Case{std::nullopt, DocumentComponentType::UNKNOWN}}) {
        // Tags each failure message with its case; the case without data shows as "(no data)".
        const std::string label = c.type.value_or("(no data)");
        // A fresh service per case, so fields from the previous case cannot leak. typeOfDocument
        // is static, but each reply overwrites it, to "" when there is no data.
        KavriStartDocumentComponentService service(channel);
        // Created per case so only this reply's log line is seen.
        LogCapture log;
        service.processResult(stepReply("START_DOCUMENT_COMPONENT", "SHOW_DOCUMENT_INSTRUCTION",
                                        c.type ? std::optional(componentPayload(*c.type)) : std::nullopt));
        EXPECT_EQ(service.documentComponentType(), c.expected) << label;
        // An unknown kind still names the screens' texts as the server sent it.
        EXPECT_EQ(KavriStartDocumentComponentService::typeOfDocument(), c.type.value_or("")) << label;
        // A reply without data leaves the ratios at 0 and the field list empty, and its log is not
        // checked.
        if (!c.type) {
            EXPECT_EQ(service.widthRatio(), 0);
            EXPECT_TRUE(service.userInputFields().empty());
            continue;
        }
        // 3 comes from width_ratio and 2 from height_ratio, so a swap of the two would show here.
        EXPECT_EQ(service.widthRatio(), 3) << label;
        EXPECT_EQ(service.heightRatio(), 2) << label;
        ASSERT_EQ(service.userInputFields().size(), 2u) << label;
        EXPECT_EQ(service.userInputFields()[1]->fieldType, "OWNER");
        EXPECT_TRUE(service.userInputFields()[1]->dropdown);
        EXPECT_EQ(log.messages(),
                  std::vector<std::string>{"StartDocumentComponent | Document type: " + *c.type +
                                           ", width ratio: 3, height ratio: 2, urser input fields count: 2"});
    }
}

// typeOfDocument is static and outlives reset(), and so does documentComponentType: "utilityBill"
// still reads UTILITY_BILL while the service's own state is back to INITIAL.
TEST_F(DocumentComponentTest, TypeOfDocumentOutlivesReset) {
    KavriStartDocumentComponentService service(channel);
    service.processResult(stepReply("START_DOCUMENT_COMPONENT", "X", componentPayload("utilityBill")));
    service.reset();
    EXPECT_EQ(service.getOwnState(), ServiceState::INITIAL);
    EXPECT_EQ(KavriStartDocumentComponentService::typeOfDocument(), "utilityBill");
    EXPECT_EQ(service.documentComponentType(), DocumentComponentType::UTILITY_BILL);
}

// start sends nothing and stays STARTED. proceed sends one SaveDocumentDataRequest with the
// entries in the order given, then stops.
TEST_F(DocumentComponentTest, DataInputSendsTheEntriesInOrderThenStops) {
    KavriDocumentDataInputService service(channel);
    service.addObserver(recorder);
    service.start(SessionState::SUBMIT_DOCUMENT_DATA_INPUT);
    EXPECT_TRUE(channel->sent.empty());
    EXPECT_EQ(service.getOwnState(), ServiceState::STARTED);

    // Builds one shared UserInputResult from a field type and its value.
    auto result = [](std::string type, std::string value) {
        auto entry = std::make_shared<UserInputResult>();
        entry->fieldType = std::move(type);
        entry->value = std::move(value);
        return entry;
    };
    LogCapture log;
    service.proceed({result("IBAN", "DE02 1203 0000 0000 2020 51"), result("OWNER", "y")});
    ASSERT_EQ(channel->sent.size(), 1u);
    // Null if the first sent request is of another type; the ASSERT stops the test before it is
    // dereferenced.
    auto request = std::dynamic_pointer_cast<const SaveDocumentDataRequest>(channel->sent[0]);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->command, Command::SUBMIT_DOCUMENT_DATA_INPUT);
    EXPECT_EQ(request->state, SessionState::SUBMIT_DOCUMENT_DATA_INPUT);
    ASSERT_EQ(request->data->results.size(), 2u);
    EXPECT_EQ(request->data->results[0]->fieldType, "IBAN");
    EXPECT_EQ(request->data->results[1]->value, "y");
    EXPECT_EQ(recorder->states(), (std::vector{ServiceState::STARTED, ServiceState::STOPPED}));
    // The log names only the count of results, never their values.
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"DocumentDataInputService | Sending request with results count: 2",
                                        "DocumentDataInputService | Switching to STOPPED"}))
        << "the entered values stay out of the log";

    // No entries at all still answer the step.
    service.start(SessionState::SUBMIT_DOCUMENT_DATA_INPUT);
    // An empty list still sends a request, with empty results, and the service stops.
    service.proceed({});
    ASSERT_EQ(channel->sent.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<const SaveDocumentDataRequest>(channel->sent[1])->data->results.empty());
    EXPECT_EQ(service.getOwnState(), ServiceState::STOPPED);
}

// start shows SUCCESS at once and delays the request by exactly two seconds on the manual clock.
// At 1.999 s nothing has been sent; at 2.000 s one request has. The reply then stops the service.
TEST_F(DocumentComponentTest, FinishShowsSuccessForTwoSecondsBeforeItsRequest) {
    auto service = std::make_shared<KavriFinishDocumentComponentService>(channel);
    service->addObserver(recorder);
    service->start(SessionState::FINISH_DOCUMENT_COMPONENT);
    EXPECT_EQ(recorder->states(), (std::vector{ServiceState::STARTED, ServiceState::SUCCESS}));
    advanceSeconds(1.999);
    EXPECT_TRUE(channel->sent.empty());
    advanceSeconds(0.001);
    ASSERT_EQ(channel->sent.size(), 1u);
    EXPECT_EQ(channel->sent[0]->content(), "FINISH_DOCUMENT_COMPONENT");
    EXPECT_EQ(sentState(channel->sent[0]), SessionState::FINISH_DOCUMENT_COMPONENT);

    // The reply is what moves the finish service from SUCCESS to STOPPED.
    service->processResult(stepReply("FINISH_DOCUMENT_COMPONENT", "FACE_FRONTAL_IMAGE_VERIFICATION"));
    EXPECT_EQ(service->getOwnState(), ServiceState::STOPPED);
}

// Each start schedules its own send, and a second start does not cancel the first. Starts at t=0
// and t=1 fire at t=2 and t=3, so after reaching t=3 two requests are out. stop() and reset() each
// drop a pending send.
TEST_F(DocumentComponentTest, FinishSendsOncePerStartButNothingAfterAStopOrOnceGone) {
    auto service = std::make_shared<KavriFinishDocumentComponentService>(channel);
    service->start(SessionState::FINISH_DOCUMENT_COMPONENT);
    advanceSeconds(1);
    service->start(SessionState::FINISH_DOCUMENT_COMPONENT);
    advanceSeconds(2);
    EXPECT_EQ(channel->sent.size(), 2u);

    // The session ends (disconnect, background) while the success screen shows.
    service->start(SessionState::FINISH_DOCUMENT_COMPONENT);
    // Start at t=3, stop at t=4, then run to t=9: the send due at t=5 never happens.
    advanceSeconds(1);
    service->stop();
    advanceSeconds(5);
    EXPECT_EQ(channel->sent.size(), 2u);

    // Same with reset() right after start: the count stays at 2 after five more seconds.
    service->start(SessionState::FINISH_DOCUMENT_COMPONENT);
    service->reset();
    advanceSeconds(5);
    EXPECT_EQ(channel->sent.size(), 2u);
}

// Adds a real frame store, a fake camera and a capture service over both. The confirmation service
// is built over the same channel and that capture service.
class AdditionalDocumentTest : public DocumentComponentTest {
protected:
    std::shared_ptr<KavriDataCenter> dataCenter = std::make_shared<KavriDataCenter>();
    std::shared_ptr<FakeCaptureService> camera = std::make_shared<FakeCaptureService>();
    std::shared_ptr<KavriAdditionalDocumentImageCaptureService> capture =
        std::make_shared<KavriAdditionalDocumentImageCaptureService>(channel, dataCenter, camera);
    // Declared after `capture`, so it is built with an already constructed capture service.
    KavriDocumentImageConfirmationService confirmation{channel, capture};

    // Puts a 360 x 480 frame into the store and runs pending work until idle, so the capture
    // service has seen the frame before the next call.
    void push(uint64_t identifier) {
        dataCenter->pushNewImage(faceFrame(identifier, 360, 480));
        runUntilIdle();
    }
    // Typed view of a sent request: at() throws on a bad index, and the cast is null for another
    // request type.
    std::shared_ptr<const AddDocumentImageCaptureRequest> sentPhoto(size_t index) const {
        return std::dynamic_pointer_cast<const AddDocumentImageCaptureRequest>(channel->sent.at(index));
    }
    std::shared_ptr<const DocumentImageConfirmationRequest> sentConfirmation(size_t index) const {
        return std::dynamic_pointer_cast<const DocumentImageConfirmationRequest>(channel->sent.at(index));
    }
};

// With no frame in the store, preview, capture and confirm all do nothing. The state stays
// STARTED, there is no image, nothing is sent and the camera gets no calls.
TEST_F(AdditionalDocumentTest, WithoutAFrameNothingIsTakenOrSent) {
    capture->start(SessionState::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE);
    capture->previewPhoto();
    capture->capturePhoto();
    capture->confirmPhoto();
    EXPECT_EQ(capture->getOwnState(), ServiceState::STARTED);
    EXPECT_FALSE(capture->capturedImage());
    EXPECT_TRUE(channel->sent.empty());
    EXPECT_TRUE(camera->calls.empty()) << "the running camera is used as it is";
}

TEST_F(AdditionalDocumentTest, TakeRetakeTakeThenConfirmSendsTheSecondPhotoWhole) {
    capture->addObserver(recorder);
    capture->start(SessionState::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE);
    push(1);
    // previewPhoto takes the latest frame as the captured image and waits for input. retakePhoto
    // clears it and returns to STARTED, as the recorded states show.
    capture->previewPhoto();
    const auto first = capture->capturedImage();
    ASSERT_TRUE(first);
    capture->retakePhoto();
    EXPECT_FALSE(capture->capturedImage());
    // After a retake there is no image, so confirm sends nothing.
    capture->confirmPhoto();
    EXPECT_TRUE(channel->sent.empty()) << "nothing to confirm after a retake";

    push(2);
    capture->previewPhoto();
    ASSERT_TRUE(capture->capturedImage());
    // The second preview holds a new image object, not the first one again.
    EXPECT_NE(capture->capturedImage(), first);
    EXPECT_EQ(recorder->states(), (std::vector{ServiceState::STARTED, ServiceState::WAITING_FOR_INPUT,
                                               ServiceState::STARTED, ServiceState::WAITING_FOR_INPUT}));

    // Clears the cached image, so the check at the end shows that confirm set it.
    KavriCachedDataProvider::shared().setLastSendingImage(nullptr);
    LogCapture log;
    // Each confirm sends again. The two requests have rising ids and the same JPEG bytes, and the
    // state stays WAITING_FOR_INPUT.
    capture->confirmPhoto();
    capture->confirmPhoto();
    ASSERT_EQ(channel->sent.size(), 2u);
    EXPECT_EQ(capture->getOwnState(), ServiceState::WAITING_FOR_INPUT);
    const auto photo = sentPhoto(0);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->state, SessionState::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE);
    EXPECT_LT(photo->id, sentPhoto(1)->id);
    EXPECT_EQ(sentPhoto(1)->data->documentImage, photo->data->documentImage);
    // The decoded JPEG keeps the frame's full 360 x 480, so it is neither cropped nor scaled.
    const auto decoded = platform::Jpeg::decode(photo->data->documentImage);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelWidth(), 360);
    EXPECT_EQ(decoded->pixelHeight(), 480);
    const auto& taken = capture->capturedImage()->pixels();
    ASSERT_EQ(decoded->pixels().type(), taken.type());
    // Bounds the L1 difference, summed over all channels, per pixel: it must stay under 4 against
    // the captured pixels.
    EXPECT_LT(cv::norm(decoded->pixels(), taken, cv::NORM_L1) / static_cast<double>(taken.total()), 4.0)
        << "the whole frame at the highest quality";
    // The KB figure is integer division by 1024, e.g. 50000 bytes reads "48 KB".
    EXPECT_TRUE(log.contains("AdditionalDocumentImageCaptureService | Sending captured document image " +
                             std::to_string(photo->data->documentImage.size() / 1024) + " KB (360 x 480)"));
    EXPECT_TRUE(KavriCachedDataProvider::shared().getLastSendingImage()) << "a server message about it can show it";
}

// capturePhoto, unlike previewPhoto, sends at once and stops. Before any reply the confirmation
// has no image id, so confirm sends nothing. After a reply with image_id 17, confirm sends an
// accepting request for 17 and stops.
TEST_F(AdditionalDocumentTest, CaptureStopsBeforeSendingAndTheReplyIdIsConfirmed) {
    capture->addObserver(recorder);
    capture->start(SessionState::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE);
    push(3);
    capture->capturePhoto();
    EXPECT_EQ(recorder->states(), (std::vector{ServiceState::STARTED, ServiceState::STOPPED}));
    ASSERT_EQ(channel->sent.size(), 1u);
    ASSERT_TRUE(sentPhoto(0));

    confirmation.start(SessionState::DOCUMENT_IMAGE_CONFIRMATION);
    confirmation.confirm();
    EXPECT_EQ(channel->sent.size(), 1u) << "no image id yet";
    EXPECT_EQ(confirmation.getOwnState(), ServiceState::STARTED);

    LogCapture log;
    using namespace wire;
    // The capture service reads image_id 17 from the reply's data and stays STOPPED.
    capture->processResult(stepReply("ADDITIONAL_DOCUMENT_IMAGE_CAPTURE", "DOCUMENT_IMAGE_CONFIRMATION",
                                     map(1) + kv("image_id", fixint(17))));
    EXPECT_EQ(capture->responseImageID(), 17);
    EXPECT_EQ(capture->getOwnState(), ServiceState::STOPPED);
    // The confirmation service shows the very image the capture service holds.
    EXPECT_EQ(confirmation.capturedImage(), capture->capturedImage());
    confirmation.confirm();
    ASSERT_EQ(channel->sent.size(), 2u);
    const auto request = sentConfirmation(1);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->state, SessionState::DOCUMENT_IMAGE_CONFIRMATION);
    EXPECT_EQ(request->data->imageId, 17);
    EXPECT_TRUE(request->data->accept);
    EXPECT_EQ(confirmation.getOwnState(), ServiceState::STOPPED);
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{
                  "AdditionalDocumentImageCaptureService | Response ImageID: 17",
                  "DocumentImageConfirmationService | Sending confirmation request (CONFIRM) with imageID 17",
                  "DocumentImageConfirmationService | Switching to STOPPED"}));
}

// reject sends accept false and moves to FAILURE. An empty data map gives id 0. A reply with no
// data at all empties the id, and then reject and confirm both send nothing and stay STARTED.
TEST_F(AdditionalDocumentTest, RejectAndTheImageIdsOfRepliesWithoutIt) {
    using namespace wire;
    confirmation.start(SessionState::DOCUMENT_IMAGE_CONFIRMATION);
    // A payload without "image_id" names image 0.
    capture->processResult(stepReply("ADDITIONAL_DOCUMENT_IMAGE_CAPTURE", "X", map(0)));
    EXPECT_EQ(capture->responseImageID(), 0);
    LogCapture log;
    // Sends the rejection for id 0, the id from the empty map.
    confirmation.reject();
    ASSERT_EQ(channel->sent.size(), 1u);
    EXPECT_EQ(sentConfirmation(0)->data->imageId, 0);
    EXPECT_FALSE(sentConfirmation(0)->data->accept);
    EXPECT_EQ(confirmation.getOwnState(), ServiceState::FAILURE);
    EXPECT_TRUE(log.contains("Sending confirmation request (REJECT) with imageID 0"));

    // A reply without data forgets the id: nothing can be confirmed any more.
    confirmation.start(SessionState::DOCUMENT_IMAGE_CONFIRMATION);
    capture->processResult(stepReply("ADDITIONAL_DOCUMENT_IMAGE_CAPTURE", "X"));
    // The id is now absent, not 0.
    EXPECT_FALSE(capture->responseImageID());
    confirmation.reject();
    confirmation.confirm();
    EXPECT_EQ(channel->sent.size(), 1u);
    EXPECT_EQ(confirmation.getOwnState(), ServiceState::STARTED);
}

}  // namespace
}  // namespace kavri
