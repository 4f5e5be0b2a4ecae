/*
 * Drives the reference server's scenario features through the real WebSocket client. Three
 * features are covered: replies chosen by command and state, with lists answered in turn; dropped
 * replies that refuse later openings; and reconnect replies that follow the state the server last
 * left a session in. Each test sets a scenario on the fixture's server, attaches a recording
 * listener and connects. It then trades requests one at a time through exchange, which pumps the
 * run loop until the listener's message count grows and reads next_state from the newest
 * MessagePack reply. TearDown stops the client and drains the run loop before the base teardown.
 */
#include <optional>

#include "IntegrationFixture.hpp"
#include "WebSocketTestSupport.hpp"
#include "networking/KavriRESTClient.hpp"
#include "networking/KavriWebSocketClient.hpp"
#include "networking/websockets/ReconnectRequest.hpp"
#include "networking/websockets/StartRequest.hpp"

namespace kavri::test {
namespace {

using nlohmann::json;

/// The reference server's scenario features that the scenario files rely on, through the real
/// WebSocket client.
class ReferenceScenarioTest : public IntegrationTest {
protected:
    // Stopping and then draining lets the stopped channel's pending callbacks run before the base
    // fixture tears down.
    void TearDown() override {
        client->stop();
        runUntilIdle();
        IntegrationTest::TearDown();
    }

    bool connect() {
        bool succeeded = false, failed = false;
        client->connect(
            *devEndpoint(), [&] { succeeded = true; }, [&] { failed = true; });
        // A timeout fails this expectation and returns false, the same result as a refused
        // opening.
        EXPECT_TRUE(pumpUntil([&] { return succeeded || failed; }));
        return succeeded;
    }

    /// Sends one request and returns the next state of the reply it gets.
    std::string exchange(const std::shared_ptr<const Sendable>& request) {
        // Taking the count before sending means only a reply that arrives after this send ends the
        // wait.
        const size_t before = listener->messageCount();
        client->send(request);
        // On timeout the caller sees "no reply" as a mismatch. A reply without next_state yields
        // an empty string.
        if (!pumpUntil([&] { return listener->messageCount() > before; })) return "no reply";
        return json::from_msgpack(listener->messages().back()).value("next_state", "");
    }
    std::string exchange(int64_t id, const std::string& command, const std::string& state) {
        return exchange(std::make_shared<TestRequest>(id, command, state));
    }

    std::shared_ptr<KavriWebSocketClient> client = std::make_shared<KavriWebSocketClient>();
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
};

TEST_F(ReferenceScenarioTest, RepliesByCommandAndStateWithListsUsedInTurn) {
    server->setScenario(
        {{"replies",
          {{"OCR@FRONT_OCR", json::array({{{"next_state", "FRONT_OCR"}}, {{"next_state", "BACK_OCR"}}})},
           {"OCR", {{"next_state", "OCR_CONFIRMATION"}}}}}});
    client->addListener(listener);
    ASSERT_TRUE(connect());
    struct Case {
        std::string state;
        std::string next;
    };
    // Each request gets a fresh id, and the failure text names it.
    int64_t id = 0;
    // The list answers in turn and then repeats its last entry; another state falls back to
    // the plain command.
    for (const Case& c : {Case{"FRONT_OCR", "FRONT_OCR"}, Case{"FRONT_OCR", "BACK_OCR"},
                          Case{"BACK_OCR", "OCR_CONFIRMATION"}, Case{"FRONT_OCR", "BACK_OCR"}}) {
        // Traced: the first FRONT_OCR request takes list entry one (FRONT_OCR) and the second
        // takes entry two (BACK_OCR). BACK_OCR has no "OCR@BACK_OCR" key, so it gets the plain OCR
        // reply. The last FRONT_OCR request repeats BACK_OCR.
        EXPECT_EQ(exchange(++id, "OCR", c.state), c.next) << "request " << id;
    }
}

TEST_F(ReferenceScenarioTest, DroppingReplyRefusesOpeningsUntilTheScenarioChanges) {
    // refuse_ms of 600000 outlasts the test, so only the scenario change below can let a
    // connection in again.
    server->setScenario({{"replies", {{"FINISH", {{"drop", true}, {"refuse_ms", 600000}}}}}});
    client->addListener(listener);
    ASSERT_TRUE(connect());
    client->send(std::make_shared<TestRequest>(1, "FINISH", "PROCESSING_DATA"));
    // The server closes the channel instead of answering, which the listener counts as one
    // disconnect.
    ASSERT_TRUE(pumpUntil([&] { return listener->disconnects() == 1; }));
    EXPECT_FALSE(connect());
    EXPECT_EQ(entries("ws_refused").size(), 1u);
    EXPECT_EQ(entries("ws_drop").size(), 1u);

    // An empty scenario clears the refusal.
    server->setScenario(json::object());
    EXPECT_TRUE(connect());
}

TEST_F(ReferenceScenarioTest, ReconnectWithoutAReplyOfItsOwnResumesWhereTheServerLeftTheSession) {
    server->setScenario({{"replies", {{"START", {{"next_state", "FRONT_SEGMENTATION"}}}}}});
    client->addListener(listener);
    ASSERT_TRUE(connect());
    // This is the session key the reference server hands out for the DEV-ABCDE start call.
    const std::string session = "SESSION-DEV-ABCDE";
    int64_t id = 0;
    // A session whose first channel failed before START got through starts from the beginning.
    EXPECT_EQ(exchange(std::make_shared<ReconnectRequest>(++id, session)), "START");
    EXPECT_EQ(exchange(std::make_shared<StartRequest>(++id, session)), "FRONT_SEGMENTATION");
    // The scenario has no RECONNECT reply, so the server answers with the state START left the
    // session in.
    EXPECT_EQ(exchange(std::make_shared<ReconnectRequest>(++id, session)), "FRONT_SEGMENTATION");
    EXPECT_EQ(exchange(std::make_shared<ReconnectRequest>(++id, "SESSION-OTHER")), "START") << "per session key";

    // A new identification of the same token starts its session afresh.
    KavriRESTClient rest(*devEndpoint());
    std::optional<bool> started;
    // A REST start for the same token resets the server's stored state for that session key.
    rest.startIdent(
        "DEV-ABCDE", "reference", ClientInfo{}, [&](std::optional<BaseResponse>) { started = true; },
        [&](std::optional<BaseResponse>) { started = false; });
    ASSERT_TRUE(pumpUntil([&] { return started.has_value(); }));
    ASSERT_TRUE(*started);
    EXPECT_EQ(exchange(std::make_shared<ReconnectRequest>(++id, session)), "START");

    // The scenario's own reply goes first.
    server->setScenario({{"replies", {{"RECONNECT", {{"next_state", "PROCESSING_DATA"}}}}}});
    EXPECT_EQ(exchange(std::make_shared<ReconnectRequest>(++id, session)), "PROCESSING_DATA");
}

}  // namespace
}  // namespace kavri::test
