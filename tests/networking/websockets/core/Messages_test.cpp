/*
 * Checks how requests are packed, how RequestFactory numbers and keys them, and how replies are
 * read into WebSocketResponse and ErrorWebSocketResponse. Requests write a fixed header map plus
 * an optional data map. The factory keeps a request counter and a session key that every builder
 * reads, so the fixture resets both around each case. Replies are parsed once from the frame
 * bytes: a frame that fails to decode leaves every field at its default, message lists are taken
 * whole or not at all, and packed writes the reply back without its messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "StdoutCapture.hpp"
#include "WireBytes.hpp"
#include "networking/websockets/DocumentImageConfirmationRequest.hpp"
#include "networking/websockets/SaveDocumentDataRequest.hpp"
#include "networking/websockets/SegmentationResponse.hpp"
#include "networking/websockets/StartRequest.hpp"
#include "networking/websockets/core/ErrorWebSocketResponse.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {
namespace {

using namespace wire;

Bytes feedback(std::string_view title) {
    return map(1) + kv("title_key", str(title));
}

TEST(RequestBaseTest, StartRequestIsAFiveEntryMapWithoutData) {
    StartRequest request(1, "KEY-1");
    // The helper's first argument is the map's entry count: a start request has five entries and
    // no data entry, as the leading 0x85 confirms.
    EXPECT_EQ(request.packedBytes(), requestHead(5, fixint(1), "START", "KEY-1", "START"));
    EXPECT_EQ(request.packedBytes()[0], 0x85);
    EXPECT_EQ(request.content(), "START");
    EXPECT_EQ(request.identifier(), 1);
}

TEST(RequestBaseTest, IdsTakeTheSmallestSignedForm) {
    // 200 takes the one-byte 0xcc form and 40000 the 16-bit 0xcd form, the same boundaries the
    // encoder applies to any integer.
    EXPECT_EQ(StartRequest(200, "").packed(), requestHead(5, raw({0xcc, 0xc8}), "START", "", "START"));
    EXPECT_EQ(StartRequest(40000, "").packed(), requestHead(5, raw({0xcd, 0x9c, 0x40}), "START", "", "START"));
}

TEST(RequestBaseTest, PayloadRequestWithoutPayloadObjectWritesAnEmptyDataMap) {
    DocumentImageConfirmationRequest request(1, "", SessionState::DOCUMENT_IMAGE_CONFIRMATION, 1, true);
    // Even with its payload object removed, the request keeps its sixth entry, data, and writes it
    // as an empty map.
    request.data = nullptr;
    EXPECT_EQ(request.packed(),
              requestHead(6, fixint(1), "DOCUMENT_IMAGE_CONFIRMATION", "", "DOCUMENT_IMAGE_CONFIRMATION") +
                  kv("data", map(0)));
}

// The request counter and session key are static state seen by every test, so each test starts and
// ends with a reset counter and an empty key.
class RequestFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        RequestFactory::resetRequestID();
        RequestFactory::setSessionKey("");
    }
    void TearDown() override { SetUp(); }
};

TEST_F(RequestFactoryTest, IdsStartAtOneAfterAResetAndAreUniqueAcrossThreads) {
    EXPECT_EQ(RequestFactory::nextRequestID(), 1);
    EXPECT_EQ(RequestFactory::nextRequestID(), 2);
    RequestFactory::resetRequestID();

    std::vector<int64_t> ids(100);
    std::vector<std::thread> threads;
    // Each of 100 threads takes one id. After sorting, the ids must be exactly 1 to 100, so
    // concurrent calls neither repeat nor skip an id.
    for (int i = 0; i < 100; ++i) threads.emplace_back([&ids, i] { ids[i] = RequestFactory::nextRequestID(); });
    for (auto& t : threads) t.join();
    std::sort(ids.begin(), ids.end());
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ids[i], i + 1);
}

TEST_F(RequestFactoryTest, BuildersTakeTheNextIdAndTheSessionKey) {
    RequestFactory::setSessionKey("SESSION");
    auto confirmation =
        RequestFactory::createDocumentImageConfirmationRequest(SessionState::DOCUMENT_IMAGE_CONFIRMATION, 7, false);
    // Each builder takes the next id from the counter, so the second request below gets 2, and it
    // copies the current session key as its token.
    EXPECT_EQ(confirmation->id, 1);
    EXPECT_EQ(confirmation->token, "SESSION");
    EXPECT_EQ(confirmation->command, Command::DOCUMENT_IMAGE_CONFIRMATION);
    EXPECT_EQ(confirmation->state, SessionState::DOCUMENT_IMAGE_CONFIRMATION);
    EXPECT_EQ(confirmation->data->imageId, 7);
    EXPECT_FALSE(confirmation->data->accept);

    auto result = std::make_shared<UserInputResult>();
    auto save = RequestFactory::createSaveDocumentDataRequest(SessionState::SUBMIT_DOCUMENT_DATA_INPUT, {result});
    EXPECT_EQ(save->id, 2);
    EXPECT_EQ(save->command, Command::SUBMIT_DOCUMENT_DATA_INPUT);
    ASSERT_EQ(save->data->results.size(), 1u);
}

TEST(ResponseBaseTest, AReplyWithOnlyIdAndCommandKeepsTheDefaults) {
    WebSocketResponse<EmptyPayload> response(map(2) + kv("id", fixint(9)) + kv("command", str("START")),
                                             std::make_shared<EmptyPayload>());
    // Keys absent from the reply keep their defaults, including the version text 2.10.0 and an
    // empty token.
    EXPECT_EQ(response.id, 9);
    EXPECT_EQ(response.command, Command::START);
    EXPECT_EQ(response.nextState, SessionState::NONE);
    EXPECT_EQ(response.version, "2.10.0");
    EXPECT_EQ(response.token, "");
    EXPECT_FALSE(response.hasUserMessages());
    EXPECT_FALSE(response.hasDataMap());
}

TEST(ResponseBaseTest, MessageListsAreReadWholeOrNotAtAll) {
    // The integer next_state 4 is ignored, since states are read only from their names. The
    // feedback list holds a plain string besides a message map, so the whole list is dropped. The
    // confirm list has only maps and is kept in order.
    const Bytes frame = map(3) + kv("next_state", fixint(4)) +
                        kv("feedbackMessages", array(2) + feedback("a") + str("stray")) +
                        kv("confirmMessages", array(2) + feedback("first") + feedback("second"));
    WebSocketResponse<EmptyPayload> response(frame, std::make_shared<EmptyPayload>());
    EXPECT_EQ(response.nextState, SessionState::NONE);
    EXPECT_FALSE(response.hasUserFeedbackMessages());
    ASSERT_EQ(response.confirmMessages.size(), 2u);
    EXPECT_EQ(response.confirmMessages[0]->title, "first");
    EXPECT_EQ(response.confirmMessages[1]->title, "second");
    EXPECT_TRUE(response.hasUserMessages());

    // clearUserMessages empties both lists, including an entry added after reading.
    response.feedbackMessages.push_back(std::make_shared<Message>());
    response.clearUserMessages();
    EXPECT_FALSE(response.hasUserMessages());
    EXPECT_FALSE(response.hasUserFeedbackMessages());
    EXPECT_FALSE(response.hasUserConfirmMessages());
}

TEST(ResponseBaseTest, UndecodableBytesGiveEveryDefault) {
    test::StdoutCapture out;
    // The frames are a list instead of a map, a map header announcing two entries with only one
    // present, and a lone negative fixint. Even in the truncated map, whose id entry is complete,
    // id stays 0.
    for (const Bytes& frame : {array(1) + fixint(1), map(2) + kv("id", fixint(3)), raw({0xff, 0x00})}) {
        WebSocketResponse<EmptyPayload> response(frame, std::make_shared<EmptyPayload>());
        EXPECT_EQ(response.id, 0);
        EXPECT_EQ(response.command, Command::NONE);
        EXPECT_EQ(response.nextState, SessionState::NONE);
    }
}

TEST(ResponseBaseTest, RepackWritesSixEntriesWithoutMessagesAndReadsBack) {
    const Bytes frame = map(8) + kv("id", fixint(5)) + kv("command", str("SEGMENTATION")) + kv("token", str("T")) +
                        kv("version", str("2.11.0")) + kv("next_state", str("FRONT_CLASSIFICATION")) +
                        kv("state", str("START")) + kv("feedbackMessages", array(1) + feedback("x")) +
                        kv("data", map(1) + kv("corners", map(1) + kv("x1", f32(1.5f))));
    WebSocketResponse<EmptyPayload> response(frame, std::make_shared<EmptyPayload>());
    ASSERT_TRUE(response.hasUserFeedbackMessages());
    EXPECT_TRUE(response.hasDataMap());
    response.clearUserMessages();
    // After the messages are cleared, packed writes six entries in a fixed order (id, command,
    // version, token, next_state, data), whatever their order in the frame. The incoming state
    // entry is not written, and an EmptyPayload writes data as an empty map.
    const Bytes repacked = response.packed();
    EXPECT_EQ(repacked, map(6) + kv("id", fixint(5)) + kv("command", str("SEGMENTATION")) +
                            kv("version", str("2.11.0")) + kv("token", str("T")) +
                            kv("next_state", str("FRONT_CLASSIFICATION")) + kv("data", map(0)));

    // The same reply read with its own payload re-packs the payload as well.
    SegmentationResponse segmentation(frame);
    const Bytes withPayload = segmentation.packed();
    SegmentationResponse again(withPayload);
    EXPECT_EQ(again.id, 5);
    EXPECT_EQ(again.command, Command::SEGMENTATION);
    EXPECT_EQ(again.version, "2.11.0");
    EXPECT_EQ(again.nextState, SessionState::FRONT_CLASSIFICATION);
    // The segmentation reply was never cleared, yet its repacked form carries no feedback
    // messages, so packed leaves messages out. Packing the reread reply gives the same bytes, so
    // one read-and-pack cycle is stable.
    EXPECT_FALSE(again.hasUserMessages());
    EXPECT_EQ(again.data->corners->x1, 1.5f);
    EXPECT_EQ(again.packed(), withPayload);
}

TEST(ErrorResponseTest, AnErrorReplyIsOneWithANonEmptyErrorText) {
    struct Case {
        const char* what;
        Bytes frame;
        bool isError;
        SessionState nextState;
        size_t feedbackCount;
    };
    // A reply counts as an error only when error holds a non-empty string. next_state and the
    // feedback messages are read either way. 0xc1 is a byte MessagePack never uses, so the last
    // frame decodes to nothing.
    const Case cases[] = {
        {"error text",
         map(3) + kv("error", str("boom")) + kv("next_state", str("PROCESS_FAILED")) +
             kv("feedbackMessages", array(1) + feedback("t")),
         true, SessionState::PROCESS_FAILED, 1},
        {"error without next state", map(2) + kv("error", str("boom")) + kv("id", fixint(1)), true, SessionState::NONE,
         0},
        {"empty error", map(1) + kv("error", str("")), false, SessionState::NONE, 0},
        {"error not a string", map(2) + kv("error", fixint(1)) + kv("next_state", str("FINISHED")), false,
         SessionState::FINISHED, 0},
        {"no error key", map(1) + kv("id", fixint(1)), false, SessionState::NONE, 0},
        {"not MessagePack at all", raw({0xc1, 0x00}), false, SessionState::NONE, 0},
    };
    test::StdoutCapture out;
    for (const auto& c : cases) {
        ErrorWebSocketResponse response(c.frame);
        EXPECT_EQ(response.isError(), c.isError) << c.what;
        EXPECT_EQ(response.nextState, c.nextState) << c.what;
        EXPECT_EQ(response.feedbackMessages.size(), c.feedbackCount) << c.what;
    }
}

}  // namespace
}  // namespace kavri
