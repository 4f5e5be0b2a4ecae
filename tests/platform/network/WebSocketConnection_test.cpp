#include "platform/network/WebSocketConnection.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "IntegrationFixture.hpp"
#include "SilentListener.hpp"
#include "WebSocketTestSupport.hpp"
#include "platform/dispatch/ScaledClock.hpp"

namespace kavri::test {
namespace {

using nlohmann::json;

/// Records what a connection reports; every report arrives on the main queue, which the test
/// thread runs.
class RecordingDelegate final : public platform::WebSocketConnectionDelegate {
public:
    void websocketDidConnect() override { ++connects; }
    void websocketDidDisconnect(const std::optional<std::string>& error) override { disconnects.push_back(error); }
    void websocketDidReceiveText(const std::string& text) override { texts.push_back(text); }
    void websocketDidReceiveData(std::vector<uint8_t> data) override { messages.push_back(std::move(data)); }

    int connects = 0;
    std::vector<std::optional<std::string>> disconnects;
    std::vector<std::string> texts;
    std::vector<std::vector<uint8_t>> messages;
};

// The transport against the reference server's WebSocket endpoint.
class WebSocketConnectionTest : public IntegrationTest {
protected:
    /// A connection to the DEV endpoint reporting to `delegate`, once its opening has ended.
    std::shared_ptr<platform::WebSocketConnection> open() {
        auto connection = platform::WebSocketConnection::create(devEndpoint()->ws, platform::seconds(5));
        EXPECT_TRUE(connection);
        if (!connection) return nullptr;
        const int connectsBefore = delegate->connects;
        const size_t disconnectsBefore = delegate->disconnects.size();
        connection->setDelegate(delegate);
        connection->connect();
        EXPECT_TRUE(pumpUntil(
            [&] { return delegate->connects > connectsBefore || delegate->disconnects.size() > disconnectsBefore; }));
        return connection;
    }

    /// Replaces the server by one with these options, trusted like the first.
    void restartServer(const reference::ReferenceServer::Options& options) {
        server->stop();
        server = startServer(options);
        trust(*server);
    }

    /// Waits until the server holds `count` requests and returns them.
    std::vector<json> waitForRequests(size_t count) {
        EXPECT_TRUE(pumpUntil([&] { return entries("ws").size() >= count; })) << "requests: " << entries("ws").size();
        return entries("ws");
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

// Bytes that deflate cannot shrink, so that a compressed message stays as large as its data.
std::vector<uint8_t> noise(size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = 2463534242u;
    for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<uint8_t>(state);
    }
    return bytes;
}

TEST_F(WebSocketConnectionTest, LargeMessagesAreOneFrameWithAndWithoutCompression) {
    for (bool compression : {true, false}) {
        SCOPED_TRACE(compression ? "compression agreed" : "compression refused");
        reference::ReferenceServer::Options options;
        options.acceptCompression = compression;
        options.refuseFragmentedMessages = true;
        restartServer(options);
        auto connection = open();
        ASSERT_TRUE(connection && connection->isConnected());
        int written = 0;
        connection->write(
            TestRequest(1, "FRONT_OCR", "FRONT_OCR", json{{"image", json::binary(noise(150 * 1024))}}).packedBytes(),
            [&] { ++written; });
        connection->write(
            TestRequest(2, "FRONT_OCR", "FRONT_OCR", json{{"image", json::binary(std::vector<uint8_t>(400 * 1024))}})
                .packedBytes(),
            [&] { ++written; });
        auto requests = waitForRequests(2);
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_GE(requests[0]["bytes"], 150 * 1024);
        for (const auto& request : requests) EXPECT_EQ(request["frames"], 1) << request["request"]["id"];
        EXPECT_TRUE(entries("ws_fragmented").empty());
        EXPECT_TRUE(pumpUntil([&] { return written == 2; })) << "each write's completion runs";
    }
}

TEST_F(WebSocketConnectionTest, AMessageThatInflatesPastTheReadLimitEndsTheConnection) {
    // About 17 kB on the wire, 17 MiB once inflated.
    server->setScenario(json::parse(R"({"replies": {"START": {
        "generated": {"prefix_hex": "c6", "fill_hex": "00", "size": 17825792}}}})"));
    auto connection = open();
    ASSERT_TRUE(connection && connection->isConnected());
    connection->write(TestRequest(1, "START").packedBytes(), nullptr);
    // The server deflates 17 MiB first: seconds in a sanitizer build on a busy machine.
    ASSERT_TRUE(pumpUntil([&] { return delegate->disconnects.size() == 1; }, std::chrono::seconds(60)));
    EXPECT_TRUE(delegate->disconnects[0].has_value()) << "reported as a failure";
    EXPECT_TRUE(delegate->messages.empty());
    EXPECT_FALSE(connection->isConnected());
    ASSERT_TRUE(server->waitFor([](const json& e) { return e["kind"] == "ws_close"; }));
    EXPECT_EQ(entries("ws_close")[0]["code"], 1009) << "message too big";
}

TEST_F(WebSocketConnectionTest, ReadingPausesWhileTheMainQueueHasMessagesWaiting) {
    reference::ReferenceServer::Options options;
    options.acceptCompression = false;
    restartServer(options);
    // 64 replies of 512 kB: far more than the socket buffers hold.
    server->setScenario(json::parse(R"({"replies": {"START": {"repeat": 64,
        "generated": {"prefix_hex": "c6", "fill_hex": "01", "size": 524288}}}})"));
    auto connection = open();
    ASSERT_TRUE(connection && connection->isConnected());
    connection->write(TestRequest(1, "START").packedBytes(), nullptr);
    // Without the main queue running, the connection stops reading after a few messages, and
    // the server's writes stall.
    EXPECT_FALSE(
        server->waitFor([](const json& e) { return e["kind"] == "ws_replied"; }, std::chrono::milliseconds(1500)));
    ASSERT_TRUE(pumpUntil([&] { return delegate->messages.size() == 64; }));
    EXPECT_TRUE(server->waitFor([](const json& e) { return e["kind"] == "ws_replied"; }));
    EXPECT_TRUE(connection->isConnected());
    EXPECT_TRUE(delegate->disconnects.empty());
}

TEST_F(WebSocketConnectionTest, AFrameBeingWrittenOutlivesTheEndOfItsConnection) {
    // The connection is dropped while a large frame is being written; the write goes on
    // touching its bytes until its handler runs, so they must still exist (the address
    // sanitizer build catches the fault). Dropping a connection reports nothing.
    reference::ReferenceServer::Options options;
    options.acceptCompression = false;
    restartServer(options);
    auto connection = open();
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_TRUE(connection && connection->isConnected());
        connection->write(
            TestRequest(attempt, "FRONT_OCR", "FRONT_OCR", json{{"image", json::binary(noise(12 * 1024 * 1024))}})
                .packedBytes(),
            nullptr);
        connection.reset();
        connection = open();
    }
    ASSERT_TRUE(connection && connection->isConnected());
    connection->write(TestRequest(99, "START").packedBytes(), nullptr);
    ASSERT_TRUE(server->waitFor([](const json& e) { return e["kind"] == "ws" && e["request"]["id"] == 99; }));
    EXPECT_TRUE(delegate->disconnects.empty());
}

TEST_F(WebSocketConnectionTest, PeersThatCannotBeVerifiedAreRefused) {
    reference::ReferenceServer::Options wrongName;
    wrongName.certificateHosts = {"other.kavri.test"};
    restartServer(wrongName);
    auto connection = open();
    ASSERT_EQ(delegate->disconnects.size(), 1u) << "host name";
    EXPECT_TRUE(delegate->disconnects[0].has_value());

    server->stop();
    auto other = startServer({});
    server = startServer({}, false);
    trust(*server);
    connection = open();
    ASSERT_EQ(delegate->disconnects.size(), 2u) << "authority";
    EXPECT_TRUE(delegate->disconnects[1].has_value());
    EXPECT_EQ(delegate->connects, 0);
    EXPECT_TRUE(entries("ws_open").empty());
    other->stop();
}

TEST_F(WebSocketConnectionTest, TheOpeningOffersNothingBelowTls12) {
    reference::ReferenceServer::Options options;
    options.recordTlsHellos = true;
    restartServer(options);
    auto connection = open();
    ASSERT_TRUE(connection && connection->isConnected());
    const auto hellos = entries("tls_hello");
    ASSERT_FALSE(hellos.empty());
    for (const auto& hello : hellos) EXPECT_GE(hello["lowest_version"].get<int>(), 0x0303);
}

TEST_F(WebSocketConnectionTest, AnOpeningThatGetsNoAnswerEndsAtItsTimeLimitInRealTime) {
    SilentListener silent;
    platform::NetworkSettings::shared().setConnectTarget("silent.kavri.test", {"127.0.0.1", silent.port()});
    const auto openSilent = [&] {
        auto connection = platform::WebSocketConnection::create("wss://silent.kavri.test/ws", platform::seconds(1));
        connection->setDelegate(delegate);
        connection->connect();
        return connection;
    };

    // On the manual clock the limit is the test's to reach.
    auto first = openSilent();
    platform::MainRunLoop::shared().runOnce();
    EXPECT_TRUE(delegate->disconnects.empty());
    advance(platform::milliseconds(1000));
    ASSERT_TRUE(pumpUntil([&] { return !delegate->disconnects.empty(); }));
    EXPECT_EQ(delegate->disconnects[0], std::optional<std::string>("The connection timed out"));

    // On a clock twenty times faster the peer still has its real second: the TLS and WebSocket
    // handshakes take no less real time because the session's own delays are shortened.
    platform::setCurrentClock(std::make_shared<platform::ScaledClock>(20));
    const auto start = std::chrono::steady_clock::now();
    auto second = openSilent();
    const bool ended = pumpUntil([&] { return delegate->disconnects.size() == 2; });
    const auto waited = std::chrono::steady_clock::now() - start;
    platform::setCurrentClock(clock);
    ASSERT_TRUE(ended);
    EXPECT_EQ(delegate->disconnects[1], std::optional<std::string>("The connection timed out"));
    EXPECT_GE(waited, std::chrono::milliseconds(950));
    EXPECT_EQ(delegate->connects, 0);
}

TEST_F(WebSocketConnectionTest, OnlySecureWebSocketUrlsMakeAConnection) {
    for (const char* url : {"ws://ai.dev.ref.kavri.test/ws/v1", "https://ai.dev.ref.kavri.test/", "wss://",
                            "wss://host:0/", "wss://host:65536/", "wss://user@host/", "wss://[::1]/"}) {
        EXPECT_FALSE(platform::WebSocketConnection::create(url, platform::seconds(5))) << url;
    }
    for (const char* url : {"wss://ai.dev.ref.kavri.test/ws/v1", "wss://host", "wss://host:8443/path"}) {
        EXPECT_TRUE(platform::WebSocketConnection::create(url, platform::seconds(5))) << url;
    }
}

}  // namespace
}  // namespace kavri::test
