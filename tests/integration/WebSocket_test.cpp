/*
 * Exercises the WebSocket client against the reference server: handshake headers, request and
 * reply framing, scenario replies held back until a time or a card side is reached, the send
 * queue's limits, resends, and keep-alive pings. It also covers how normal closes, drops, refusals
 * and stalled TLS reach the listeners. Each test drives the client, runs the main loop with
 * pumpUntil or advanceSeconds, and reads the server's transcript by kind through entries(). The
 * fixture owns one client and one recording listener; tests that loop over cases replace both, so
 * no case sees another's connection or messages.
 */
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "IntegrationFixture.hpp"
#include "WebSocketTestSupport.hpp"
#include "basics/AppLog.hpp"
#include "networking/KavriWebSocketClient.hpp"
#include "networking/websockets/ReconnectRequest.hpp"
#include "networking/websockets/StartRequest.hpp"
#include "networking/websockets/StartResponse.hpp"
#include "networking/websockets/core/ErrorWebSocketResponse.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"

namespace kavri::test {
namespace {

using nlohmann::json;

class WebSocketTest : public IntegrationTest {
protected:
    void TearDown() override {
        // The client is destroyed before the base fixture's teardown runs.
        client.reset();
        IntegrationTest::TearDown();
    }

    /// Connects to the DEV endpoint and waits for the outcome; true when it connected.
    bool connect(const KavriEndpoint& endpoint) {
        // Both callbacks run on the main loop, which only pumpUntil turns. A timeout therefore
        // returns false and also fails the test through the EXPECT.
        bool succeeded = false, failed = false;
        client->connect(
            endpoint, [&] { succeeded = true; }, [&] { failed = true; });
        EXPECT_TRUE(pumpUntil([&] { return succeeded || failed; }));
        return succeeded;
    }
    bool connect() { return connect(*devEndpoint()); }

    /// Waits until the server holds `count` requests and returns them.
    std::vector<json> waitForRequests(size_t count) {
        // Waits for at least count entries, so more may be returned; on timeout the message
        // reports how many were seen.
        EXPECT_TRUE(pumpUntil([&] { return entries("ws").size() >= count; })) << "requests: " << entries("ws").size();
        return entries("ws");
    }

    /// Replaces the server by one with these options, trusted like the first.
    void restartServer(const reference::ReferenceServer::Options& options) {
        // The old server is stopped first. The replacement's certificate has to be trusted again
        // before the client can connect to it.
        server->stop();
        server = startServer(options);
        trust(*server);
    }

    bool waitForDisconnectReport(LogCapture& log) {
        // The client logs this line on every disconnect, including requested stops and normal
        // closes, so after it the listener counts can be checked.
        return pumpUntil([&] { return log.contains("WebSocket | Disconnected"); });
    }

    // Tests that iterate over cases replace both the client and the listener; TearDown resets the
    // client.
    std::unique_ptr<KavriWebSocketClient> client = std::make_unique<KavriWebSocketClient>();
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
};

TEST_F(WebSocketTest, OpeningCarriesTheExpectedHandshake) {
    EXPECT_FALSE(client->isConnected());
    ASSERT_TRUE(connect());
    EXPECT_TRUE(client->isConnected());
    auto openings = entries("ws_open");
    ASSERT_EQ(openings.size(), 1u);
    const auto& headers = openings[0]["headers"];
    EXPECT_EQ(openings[0]["target"], "/ws/v1");
    EXPECT_EQ(headers["Host"], "ai.dev.ref.kavri.test");
    EXPECT_EQ(headers["Origin"], "wss://ai.dev.ref.kavri.test");
    // Compression is offered with window bits, while no subprotocol and no user agent are sent.
    // extractHostName strips the scheme and the path.
    EXPECT_EQ(headers["Sec-WebSocket-Extensions"],
              "permessage-deflate; client_max_window_bits; server_max_window_bits=15");
    EXPECT_EQ(headers["Sec-WebSocket-Version"], "13");
    EXPECT_EQ(headers["Upgrade"], "websocket");
    EXPECT_FALSE(headers.contains("Sec-WebSocket-Protocol"));
    EXPECT_FALSE(headers.contains("User-Agent"));
    EXPECT_EQ(KavriWebSocketClient::extractHostName("wss://ai.dev.ref.kavri.test/ws/v1"), "ai.dev.ref.kavri.test");
}

TEST_F(WebSocketTest, ARequestIsOneBinaryFrameAndItsReplyReachesEveryListener) {
    server->setScenario(json::parse(R"({"replies": {"START": {
        "next_state": "FRONT_OCR", "feedbackMessages": [{"title_key": "hello"}], "data": {"ok": true}}}})"));
    client->addListener(listener);
    ASSERT_TRUE(connect());
    // Created after connecting, so only the log lines of the send are inspected.
    LogCapture log;
    client->send(std::make_shared<StartRequest>(7, "SESSION-1"));
    auto requests = waitForRequests(1);
    EXPECT_EQ(
        requests[0]["request"],
        json({{"id", 7}, {"command", "START"}, {"version", "2.10.0"}, {"token", "SESSION-1"}, {"state", "START"}}));
    // The server counts the frames of each message; 1 means the request was not fragmented.
    EXPECT_EQ(requests[0]["frames"], 1);
    ASSERT_TRUE(pumpUntil([&] { return listener->messageCount() == 1; }));
    auto bytes = listener->messages()[0];
    // The reply carries no error, so it reads as a StartResponse whose feedback key comes from the
    // scenario's title_key.
    EXPECT_FALSE(ErrorWebSocketResponse(bytes).isError());
    StartResponse reply(bytes);
    EXPECT_EQ(reply.id, 7);
    EXPECT_EQ(reply.nextState, SessionState::FRONT_OCR);
    ASSERT_EQ(reply.feedbackMessages.size(), 1u);
    EXPECT_EQ(reply.feedbackMessages[0]->key, "hello");
    EXPECT_TRUE(log.contains("WebSockets | >> Sending START"));
}

TEST_F(WebSocketTest, TheServerCountsOrRefusesFragmentedMessages) {
    // A peer of the test's own that fragments: Beast without compression, 1 kB frames.
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refusing" : "counting");
        server->stop();
        reference::ReferenceServer::Options options;
        options.refuseFragmentedMessages = refuse;
        server = startServer(options);
        namespace asio = boost::asio;
        namespace websocket = boost::beast::websocket;
        asio::io_context io;
        asio::ssl::context tls(asio::ssl::context::tls_client);
        // The peer verifies the server against the test CA file.
        tls.load_verify_file(caFile);
        tls.set_verify_mode(asio::ssl::verify_peer);
        websocket::stream<boost::beast::ssl_stream<asio::ip::tcp::socket>> peer(io, tls);
        const std::string host = "ai.dev.ref.kavri.test";
        // Sets SNI so the server presents the certificate for this host.
        SSL_set_tlsext_host_name(peer.next_layer().native_handle(), host.c_str());
        // Connects directly to loopback on the server's port, with no name resolution.
        boost::beast::get_lowest_layer(peer).connect({asio::ip::address_v4::loopback(), server->port()});
        peer.next_layer().handshake(asio::ssl::stream_base::client);
        peer.handshake(host, "/ws/v1");
        peer.auto_fragment(true);
        peer.write_buffer_bytes(1024);
        peer.binary(true);
        // A little over 5000 bytes of msgpack written in 1 kB frames gives the five frames the
        // server counts in both cases.
        peer.write(asio::buffer(TestRequest(1, "START", "START", json{{"pad", std::string(5000, 'x')}}).packedBytes()));
        boost::beast::flat_buffer reply;
        boost::beast::error_code ec;
        peer.read(reply, ec);
        // A refusing server closes with protocol_error and records the frame count, but it answers
        // nothing.
        if (refuse) {
            EXPECT_EQ(ec, websocket::error::closed);
            EXPECT_EQ(peer.reason().code, websocket::close_code::protocol_error);
            ASSERT_EQ(entries("ws_fragmented").size(), 1u);
            EXPECT_EQ(entries("ws_fragmented")[0]["frames"], 5);
            EXPECT_TRUE(entries("ws").empty()) << "not answered";
        } else {
            EXPECT_FALSE(ec) << "answered";
            ASSERT_EQ(entries("ws").size(), 1u);
            EXPECT_EQ(entries("ws")[0]["frames"], 5);
        }
    }
}

TEST_F(WebSocketTest, ALateReportOfAnEarlierConnectionLeavesTheNewAttemptsCallbacks) {
    // The first attempt is refused. Its report reaches the client on the main queue; a new
    // attempt started while that report is being handled (as a reconnect from another queue
    // can) must keep its own callbacks. The log line that opens the report's handling is where
    // the new attempt is started.
    server->setScenario({{"refuse_connections", 1}});
    int firstFailed = 0, secondSucceeded = 0, secondFailed = 0;
    bool started = false;
    // The sink sees every log line. The started flag makes the second connect happen exactly once,
    // inside the handling of the first attempt's disconnect report.
    AppLog::setSink([&](const std::string& line) {
        if (started || line.find("WebSocket | Disconnected") == std::string::npos) return;
        started = true;
        client->connect(
            *devEndpoint(), [&] { ++secondSucceeded; }, [&] { ++secondFailed; });
    });
    client->connect(
        *devEndpoint(), [] {}, [&] { ++firstFailed; });
    // The sink captures locals by reference, so it is removed before any assertion can return from
    // the test.
    const bool ended = pumpUntil([&] { return secondSucceeded + secondFailed > 0; }, std::chrono::seconds(5));
    AppLog::setSink(nullptr);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(started);
    EXPECT_EQ(firstFailed, 1);
    EXPECT_EQ(secondSucceeded, 1);
    EXPECT_EQ(secondFailed, 0);
}

TEST_F(WebSocketTest, AnErrorReplyFromTheScenarioReadsAsOne) {
    // The scenario's error text produces a reply that ErrorWebSocketResponse reports as an error
    // carrying that text.
    server->setScenario(json::parse(R"({"replies": {"START": {"error": "session expired", "next_state": "ABORT"}}})"));
    client->addListener(listener);
    ASSERT_TRUE(connect());
    client->send(std::make_shared<StartRequest>(3, "SESSION-1"));
    ASSERT_TRUE(pumpUntil([&] { return listener->messageCount() == 1; }));
    ErrorWebSocketResponse reply(listener->messages()[0]);
    EXPECT_TRUE(reply.isError());
    EXPECT_EQ(reply.error, "session expired");
}

// Until 400 ms after the step's first request, each request is answered with BACK_SEGMENTATION and
// empty data. The first answer after that carries the scenario's reply.
TEST_F(WebSocketTest, AHeldBackReplyAnswersWithTheStepsOwnStateUntilItsTimeSinceTheStepsFirstRequest) {
    server->setScenario(json::parse(R"({"replies": {"SEGMENTATION@BACK_SEGMENTATION": {"answer_after_ms": 400,
        "next_state": "BACK_CLASSIFICATION", "data": {"corners": {"x1": 1}}}}})"));
    client->addListener(listener);
    ASSERT_TRUE(connect());
    // A step that streams frames: the next request goes once the last is answered.
    const auto started = std::chrono::steady_clock::now();
    std::vector<json> replies;
    int64_t id = 0;
    client->send(std::make_shared<TestRequest>(++id, "SEGMENTATION", "BACK_SEGMENTATION"));
    // Sends the next request each time a new reply arrives, so at most one request is in flight,
    // and stops at the first BACK_CLASSIFICATION reply.
    ASSERT_TRUE(pumpUntil([&] {
        if (listener->messageCount() == replies.size()) return false;
        replies.push_back(json::from_msgpack(listener->messages().back()));
        if (replies.back().value("next_state", "") == "BACK_CLASSIFICATION") return true;
        client->send(std::make_shared<TestRequest>(++id, "SEGMENTATION", "BACK_SEGMENTATION"));
        return false;
    }));
    // The final reply cannot arrive before the 400 ms hold has passed.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(400));
    // At least one held-back answer must come before the reply.
    ASSERT_GE(replies.size(), 2u);
    for (size_t i = 0; i + 1 < replies.size(); ++i) {
        EXPECT_EQ(replies[i]["next_state"], "BACK_SEGMENTATION") << i;
        EXPECT_EQ(replies[i]["data"], json::object()) << i;
    }
    EXPECT_EQ(replies.back()["data"]["corners"]["x1"], 1);
}

// What a person holds up to the camera, as the segmentation step sends it: a camera frame of the
// scenario's card (seed 7) held in the screen's card hole, reduced to the picture's size, with the
// card where the reply's corners put it.
enum class HeldUp { front, back, halfTurned, nothing };

std::vector<uint8_t> pictureOfTheCard(HeldUp held) {
    // cv::Size takes the width first: the camera is 1080 wide and 1920 high, and the picture is
    // 352 by 625.
    const cv::Size camera{1080, 1920}, picture{352, 625};
    platform::SyntheticDocumentScene::Options card;
    card.seed = 7;
    card.trajectory = platform::DocumentTrajectory::heldInHand();
    // The hole is given as fractions of the picture, for example 69/352 across and 112/625 down,
    // with a size of 216 x 137. That spans 69..285 by 112..249, the same corners the scenarios
    // reply with.
    card.hole = cv::Rect2d(69.0 / picture.width, 112.0 / picture.height, 216.0 / picture.width, 137.0 / picture.height);
    card.holeFill = 1;
    card.hasBack = true;
    if (held == HeldUp::nothing) card.effects.absentFrames = {{0, 100}};
    platform::SyntheticDocumentScene scene(card);
    scene.render(0, camera);
    uint64_t frame = 0;
    if (held != HeldUp::front && held != HeldUp::nothing) {
        scene.turnOver();
        // The second frame of the turn shows the card at about 70 degrees; ten frames on it is done.
        frame = held == HeldUp::halfTurned ? 2 : 10;
    }
    cv::Mat sent;
    cv::resize(scene.render(frame, camera).image, sent, picture, 0, 0, cv::INTER_AREA);
    std::vector<uint8_t> jpeg;
    // The picture goes into the request's image field as a quality-80 JPEG.
    cv::imencode(".jpg", sent, jpeg, {cv::IMWRITE_JPEG_QUALITY, 80});
    return jpeg;
}

TEST_F(WebSocketTest, AReplyThatWaitsForTheBackIsGivenOnlyOnceTwoPicturesInARowShowTheBack) {
    const json scenario = json::parse(R"({"host": {"document_seed": 7}, "replies": {"SEGMENTATION@BACK_SEGMENTATION": {
        "answer_when_side": "back", "next_state": "BACK_CLASSIFICATION", "data": {"corners": {
        "x1": 69, "y1": 112, "x2": 285, "y2": 112, "x3": 285, "y3": 249, "x4": 69, "y4": 249}}}}})");
    struct Case {
        const char* name;
        std::vector<HeldUp> pictures;  // sent one after another, as the step streams them
        bool readCardSide;
        bool lastAnswered;  // every picture before the last is answered as held back
    };
    const Case cases[]{
        {"the front", {HeldUp::front, HeldUp::front}, true, false},
        {"the back", {HeldUp::back, HeldUp::back}, true, true},
        {"the back, the front, the back", {HeldUp::back, HeldUp::front, HeldUp::back}, true, false},
        {"the card half turned", {HeldUp::halfTurned, HeldUp::halfTurned}, true, false},
        {"no card", {HeldUp::nothing, HeldUp::nothing}, true, false},
        // A server that does not look at the pictures, as for a real camera, answers the first.
        {"the front to a server that does not look", {HeldUp::front}, false, true},
    };
    // Each case restarts the server with its own options and builds a new client and listener, so
    // no picture from an earlier case counts toward two in a row.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        reference::ReferenceServer::Options options;
        options.readCardSide = each.readCardSide;
        options.scenario = scenario;
        restartServer(options);
        client = std::make_unique<KavriWebSocketClient>();
        listener = std::make_shared<RecordingListener>();
        client->addListener(listener);
        ASSERT_TRUE(connect());
        for (size_t i = 0; i < each.pictures.size(); ++i) {
            client->send(
                std::make_shared<TestRequest>(static_cast<int64_t>(i + 1), "SEGMENTATION", "BACK_SEGMENTATION",
                                              json{{"image", json::binary(pictureOfTheCard(each.pictures[i]))}}));
            ASSERT_TRUE(pumpUntil([&] { return listener->messageCount() == i + 1; }));
            const json reply = json::from_msgpack(listener->messages()[i]);
            // Only the last picture can carry the reply; every earlier one is expected to be held
            // back.
            if (i + 1 == each.pictures.size() && each.lastAnswered) {
                EXPECT_EQ(reply["next_state"], "BACK_CLASSIFICATION") << i;
                EXPECT_TRUE(reply["data"].contains("corners")) << reply;
            } else {
                // Held back: the step's own state and no data, so that the step goes on streaming.
                EXPECT_EQ(reply["next_state"], "BACK_SEGMENTATION") << i;
                EXPECT_EQ(reply["data"], json::object()) << i;
            }
        }
        client->disconnect();
    }
}

TEST_F(WebSocketTest, TheSecurityStepHearsOfAWrongSideOnlyOnceQuietAndOfItsReplyOnce) {
    // The step streams pictures of the card and, once its countdown has ended, waits for one answer;
    // any answer but the reply makes it start again.
    const json scenario = json::parse(R"({"host": {"document_seed": 7}, "replies": {
        "SECURITY_FEATURE@FRONT_SECURITY_FEATURE": {"answer_when_side": "front", "next_state": "PROCESSING_DATA",
        "data": {"security": true}}}})");
    const json corners{{"x1", 69},  {"y1", 112}, {"x2", 285}, {"y2", 112},
                       {"x3", 285}, {"y3", 249}, {"x4", 69},  {"y4", 249}};
    const std::vector<uint8_t> front = pictureOfTheCard(HeldUp::front);
    const std::vector<uint8_t> back = pictureOfTheCard(HeldUp::back);
    // What the client does in turn: sends a picture of the step (with its id), sends the request of
    // another step, or waits that long.
    struct Act {
        enum Kind { picture, otherStep, wait } kind;
        bool showsFront = false;
        int waitMs = 0;
    };
    const auto frontPicture = Act{Act::picture, true};
    const auto backPicture = Act{Act::picture, false};
    const auto otherStep = Act{Act::otherStep};
    // For example, waitMs(400) is an act that runs the loop for 400 ms.
    const auto waitMs = [](int ms) { return Act{Act::wait, false, ms}; };
    struct Answer {
        int64_t id;
        bool reply;  // the step's reply, else the step's own state and no data
    };
    struct Case {
        const char* name;
        std::vector<Act> acts;
        std::vector<Answer> answers;  // to the step's pictures, in order, 1.5 s after the last act
        int64_t quietAnswered = 0;    // the picture whose answer waited for the client to be quiet
    };
    // In the first case, the second back picture, sent 400 ms after the first, replaces it: only
    // id 2 is answered, held back, and only after the client has been quiet for at least a second.
    const Case cases[]{
        {"a back picture, another within half a second", {backPicture, waitMs(400), backPicture}, {{2, false}}, 2},
        {"a back picture, then quiet", {backPicture}, {{1, false}}, 1},
        {"a back picture, then the front twice", {backPicture, frontPicture, frontPicture}, {{3, true}}},
        {"the reply, then a late picture", {frontPicture, frontPicture, frontPicture}, {{2, true}}},
        {"the reply, then one front picture in the step entered again",
         {frontPicture, frontPicture, waitMs(200), otherStep, waitMs(200), frontPicture},
         {{2, true}, {4, false}},
         4},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        server->setScenario(scenario);
        client = std::make_unique<KavriWebSocketClient>();
        listener = std::make_shared<RecordingListener>();
        client->addListener(listener);
        ASSERT_TRUE(connect());
        std::map<int64_t, std::chrono::steady_clock::time_point> sentAt;
        int64_t id = 0;
        for (const auto& act : each.acts) {
            if (act.kind == Act::wait) {
                // A predicate that never holds makes pumpUntil simply run the loop for the given
                // time.
                pumpUntil([] { return false; }, std::chrono::milliseconds(act.waitMs));
            } else if (act.kind == Act::otherStep) {
                client->send(
                    std::make_shared<TestRequest>(++id, "SHOW_INSTRUCTION", "SHOW_FRONT_SECURITY_INSTRUCTION"));
            } else {
                sentAt[++id] = std::chrono::steady_clock::now();
                client->send(std::make_shared<TestRequest>(
                    id, "SECURITY_FEATURE", "FRONT_SECURITY_FEATURE",
                    json{{"image", json::binary(act.showsFront ? front : back)}, {"corners", corners}}));
            }
        }
        // The answer that waits comes a second after the last picture; nothing comes after it.
        std::map<int64_t, std::chrono::steady_clock::time_point> answeredAt;
        std::vector<json> answers;
        // Collects answers for 2.5 s and records when each id arrived. The predicate never ends
        // the wait early, so any extra late answer is counted too.
        pumpUntil(
            [&] {
                for (size_t i = answers.size(); i < listener->messageCount(); ++i) {
                    answers.push_back(json::from_msgpack(listener->messages()[i]));
                    answeredAt[answers.back()["id"].get<int64_t>()] = std::chrono::steady_clock::now();
                }
                return false;
            },
            std::chrono::milliseconds(2500));
        std::vector<json> stepAnswers;
        for (const auto& answer : answers) {
            // Answers to the other step's request are left out of the comparison.
            if (answer["command"] == "SECURITY_FEATURE") stepAnswers.push_back(answer);
        }
        EXPECT_EQ(stepAnswers.size(), each.answers.size()) << json(answers);
        for (size_t i = 0; i < std::min(stepAnswers.size(), each.answers.size()); ++i) {
            EXPECT_EQ(stepAnswers[i]["id"], each.answers[i].id) << i;
            EXPECT_EQ(stepAnswers[i]["next_state"],
                      each.answers[i].reply ? "PROCESSING_DATA" : "FRONT_SECURITY_FEATURE")
                << i;
            const json data = each.answers[i].reply ? json{{"security", true}} : json::object();
            EXPECT_EQ(stepAnswers[i]["data"], data) << i;
        }
        if (each.quietAnswered > 0) {
            // The quiet answer must come at least 1 s after its picture was sent.
            EXPECT_GE(answeredAt[each.quietAnswered] - sentAt[each.quietAnswered], std::chrono::milliseconds(1000));
        }
        client->disconnect();
    }
}

TEST_F(WebSocketTest, ImagesInRequestsAreSummarisedInTheTranscript) {
    ASSERT_TRUE(connect());
    // A minimal JPEG header: SOI, then a baseline frame header of 640 x 480.
    std::vector<uint8_t> jpeg{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x01, 0xE0, 0x02, 0x80, 0x03};
    // Padded with zeros to 300 bytes. The transcript reports that length and the size read from
    // the header, not the bytes themselves.
    jpeg.resize(300, 0);
    client->send(std::make_shared<TestRequest>(1, "FRONT_OCR", "FRONT_OCR", json{{"image", json::binary(jpeg)}}));
    auto requests = waitForRequests(1);
    EXPECT_EQ(requests[0]["request"]["data"]["image"],
              json({{"bytes", 300}, {"jpeg", {{"width", 640}, {"height", 480}}}}));
}

TEST_F(WebSocketTest, KeepAlivePingsEveryFiveSecondsOfTheClock) {
    ASSERT_TRUE(connect());
    LogCapture log;
    // advanceSeconds moves the test clock: there is no ping at 4.9 s, one at 5.0 s, and a second
    // one 5 s later.
    advanceSeconds(4.9);
    EXPECT_TRUE(entries("ping").empty());
    advanceSeconds(0.1);
    ASSERT_TRUE(server->waitFor([](const json& e) { return e["kind"] == "ping"; }));
    advanceSeconds(5.0);
    ASSERT_TRUE(pumpUntil([&] { return entries("ping").size() == 2; }));
    EXPECT_TRUE(log.contains("WebSockets | Ping"));
    EXPECT_TRUE(client->isConnected());
}

TEST_F(WebSocketTest, OneFrameInFlightAndFiftyWaitingTheRestIsDropped) {
    ASSERT_TRUE(connect());
    LogCapture log;
    // Without the main queue running, the first write's completion cannot arrive: it stays in
    // flight and everything after it waits.
    for (int id = 1; id <= 52; ++id) client->send(std::make_shared<TestRequest>(id, "PING"));
    EXPECT_FALSE(client->isQueueEmpty());
    int warnings = 0;
    for (const auto& line : log.messages()) {
        if (line == "WebSockets | WARNING: Web socket queue is full. Ignoring message ") ++warnings;
    }
    EXPECT_EQ(warnings, 1);
    // Once the loop runs, the 51 accepted requests arrive in send order.
    auto requests = waitForRequests(51);
    EXPECT_TRUE(pumpUntil([&] { return client->isQueueEmpty(); }));
    ASSERT_EQ(requests.size(), 51u);
    for (size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(requests[i]["request"]["id"], i + 1) << "in order";
    // Once the queue has room again, messages are accepted.
    client->send(std::make_shared<TestRequest>(53, "PING"));
    EXPECT_EQ(waitForRequests(52).back()["request"]["id"], 53);
}

TEST_F(WebSocketTest, PurgeDropsTheWaitingMessagesButNotTheOneInFlight) {
    ASSERT_TRUE(connect());
    // Id 1 is already being written when the purge runs, while ids 2 and 3 are waiting; the server
    // therefore sees 1 and then 4.
    for (int id = 1; id <= 3; ++id) client->send(std::make_shared<TestRequest>(id, "PING"));
    client->purgeQueue();
    EXPECT_TRUE(client->isQueueEmpty());
    client->send(std::make_shared<TestRequest>(4, "PING"));
    auto requests = waitForRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["request"]["id"], 1);
    EXPECT_EQ(requests[1]["request"]["id"], 4);
}

TEST_F(WebSocketTest, TheLastRequestIsResentButNeverAReconnectRequest) {
    LogCapture log;
    // Id 5 still becomes the last request even though it cannot be written while disconnected.
    client->send(std::make_shared<TestRequest>(5, "FRONT_OCR"));  // not connected: not written
    ASSERT_TRUE(connect());
    client->resendLastRequest();
    EXPECT_EQ(waitForRequests(1)[0]["request"]["id"], 5);
    EXPECT_TRUE(log.contains("WebSockets | >> Resending FRONT_OCR"));

    // The RECONNECT does not replace the remembered request, so the server sees 5 (the resend),
    // then 6, then 5 again.
    client->send(std::make_shared<ReconnectRequest>(6, "SESSION-1"));
    client->resendLastRequest();
    auto requests = waitForRequests(3);
    EXPECT_EQ(requests[1]["request"]["command"], "RECONNECT");
    EXPECT_EQ(requests[1]["request"]["state"], "NONE");
    EXPECT_EQ(requests[2]["request"]["id"], 5);
    EXPECT_EQ(requests[2]["request"]["command"], "FRONT_OCR");
}

TEST_F(WebSocketTest, RequestedStopClosesWith1000AndIsNotReported) {
    client->addListener(listener);
    ASSERT_TRUE(connect());
    LogCapture log;
    // A stop requested by this side closes with 1000 and logs the disconnect, but tells no
    // listener. It also ends the keep-alive, so 10 s of test clock bring no ping.
    client->stop();
    ASSERT_TRUE(server->waitFor([](const json& e) { return e["kind"] == "ws_close"; }));
    EXPECT_EQ(entries("ws_close")[0]["code"], 1000);
    ASSERT_TRUE(waitForDisconnectReport(log));
    EXPECT_EQ(listener->disconnects(), 0);
    EXPECT_EQ(listener->normalCloses(), 0);
    EXPECT_FALSE(client->isConnected());
    advanceSeconds(10);
    EXPECT_TRUE(entries("ping").empty()) << "the keep-alive stopped";
}

TEST_F(WebSocketTest, AnAbruptServerCloseReachesEveryListener) {
    client->addListener(listener);
    ASSERT_TRUE(connect());
    LogCapture log;
    // An abrupt drop reaches the listener as one disconnect, and a warning is logged.
    server->dropConnections();
    ASSERT_TRUE(pumpUntil([&] { return listener->disconnects() == 1; }));
    EXPECT_FALSE(client->isConnected());
    EXPECT_TRUE(log.contains("WebSocket | WARNING: The connection failed: "));
}

TEST_F(WebSocketTest, AServersNormalCloseReachesTheListenersUnlessThisSideEndedTheSession) {
    // The server closes with 1000 after any request. Listeners hear of it only when the last
    // request sent was neither ABORT nor FINISH.
    server->setScenario({{"default", {{"close", 1000}}}});
    struct Case {
        std::string lastRequest;
        int normalCloses;
    };
    for (const Case& c : {Case{"FRONT_OCR", 1}, Case{"ABORT", 0}, Case{"FINISH", 0}}) {
        SCOPED_TRACE(c.lastRequest);
        client = std::make_unique<KavriWebSocketClient>();
        listener = std::make_shared<RecordingListener>();
        client->addListener(listener);
        ASSERT_TRUE(connect());
        // Cleared after connecting, so waitFor finds only this case's close.
        server->clearTranscript();
        LogCapture log;
        client->send(std::make_shared<TestRequest>(3, c.lastRequest));
        ASSERT_TRUE(server->waitFor([](const json& e) { return e["kind"] == "ws_server_close"; }));
        ASSERT_TRUE(waitForDisconnectReport(log));
        // Lets any queued listener call run before the counts are read.
        runUntilIdle();
        EXPECT_EQ(listener->normalCloses(), c.normalCloses);
        EXPECT_EQ(listener->disconnects(), 0) << "a close with status 1000 is no error";
        EXPECT_FALSE(client->isConnected());
    }
}

TEST_F(WebSocketTest, AStopBeforeAnEarlierChannelOpenedDoesNotHideALaterLoss) {
    client->addListener(listener);
    client->connect(*devEndpoint(), nullptr, nullptr);
    // The earlier stop must not mark the later channel's loss as requested, so the drop below is
    // still reported.
    client->stop();  // not yet connected: only marks the disconnect as requested
    ASSERT_TRUE(connect());
    server->dropConnections();
    ASSERT_TRUE(pumpUntil([&] { return listener->disconnects() == 1; }));
}

TEST_F(WebSocketTest, ARefusedOpeningCallsOnFailureThenTheListeners) {
    server->setScenario({{"refuse_connections", 1}});
    client->addListener(listener);
    // onFailure comes back from connect() first, and the listener then hears of one disconnect.
    EXPECT_FALSE(connect());
    ASSERT_TRUE(pumpUntil([&] { return listener->disconnects() == 1; }));
    // Only one opening is refused, so the next connect succeeds.
    EXPECT_TRUE(connect()) << "the next opening is accepted";
}

TEST_F(WebSocketTest, APeerThatNeverCompletesTlsFailsAfterFiveSeconds) {
    // A listening socket that never accepts. The TCP connection completes through the backlog, but
    // the TLS handshake never does.
    int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose one; getsockname then reads the assigned port.
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listening, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length);
    // Routes the DEV host to this socket's port.
    platform::NetworkSettings::shared().setConnectTarget("ai.dev.ref.kavri.test",
                                                         {"127.0.0.1", ntohs(address.sin_port)});

    client->addListener(listener);
    bool failed = false;
    client->connect(
        *devEndpoint(), [] { FAIL(); }, [&] { failed = true; });
    // Nothing fails at 4.9 s of test clock; the failure must come once the clock reaches 5.0 s.
    advanceSeconds(4.9);
    EXPECT_FALSE(failed);
    advanceSeconds(0.1);
    ASSERT_TRUE(pumpUntil([&] { return failed; }));
    ASSERT_TRUE(pumpUntil([&] { return listener->disconnects() == 1; }));
    ::close(listening);
}

TEST_F(WebSocketTest, MalformedAndTextFramesDoNotHarmTheClient) {
    server->setScenario(json::parse(R"({"replies": {"GARBAGE": {
        "frames": [{"raw_hex": "c1ff00"}, {"text": "hello"}, {"raw_hex": ""}]}}})"));
    client->addListener(listener);
    ASSERT_TRUE(connect());
    client->send(std::make_shared<TestRequest>(1, "GARBAGE"));
    client->send(std::make_shared<TestRequest>(2, "START"));
    // Two garbage-reply messages come before the START reply, which is the third.
    ASSERT_TRUE(pumpUntil([&] { return listener->messageCount() == 3; }));
    auto messages = listener->messages();
    EXPECT_EQ(messages[0], (std::vector<uint8_t>{0xC1, 0xFF, 0x00})) << "handed over as it came";
    EXPECT_TRUE(messages[1].empty());
    // The parsers read the malformed messages as no error and state NONE, and the client stays
    // connected.
    for (const auto& malformed : {messages[0], messages[1]}) {
        EXPECT_FALSE(ErrorWebSocketResponse(malformed).isError());
        EXPECT_EQ(StartResponse(malformed).nextState, SessionState::NONE);
    }
    EXPECT_EQ(StartResponse(messages[2]).id, 2);
    EXPECT_TRUE(client->isConnected());
}

TEST_F(WebSocketTest, RemoveListenerTakesOutOnlyTheLatestRegistration) {
    auto other = std::make_shared<RecordingListener>();
    // The same listener is registered twice and then removed once, so each reply must reach it
    // exactly once.
    client->addListener(listener);
    client->addListener(listener);
    client->removeListener(listener);
    client->removeListener(other);  // never registered: nothing changes
    ASSERT_TRUE(connect());
    client->send(std::make_shared<TestRequest>(1, "START"));
    ASSERT_TRUE(pumpUntil([&] { return listener->messageCount() >= 1; }));
    client->send(std::make_shared<TestRequest>(2, "START"));
    ASSERT_TRUE(pumpUntil([&] { return listener->messageCount() >= 2; }));
    EXPECT_EQ(listener->messageCount(), 2u) << "one registration left";
}

// After a disconnect and a new connect, 5 s of test clock must bring exactly one ping, since the
// detached channel's keep-alive no longer runs.
TEST_F(WebSocketTest, DisconnectThenConnectLeavesOneKeepAlive) {
    client->addListener(listener);
    ASSERT_TRUE(connect());
    LogCapture log;
    client->disconnect();
    ASSERT_TRUE(server->waitFor([](const json& e) { return e["kind"] == "ws_close"; }));
    ASSERT_TRUE(connect());
    server->clearTranscript();
    advanceSeconds(5.0);
    // Frames of one channel arrive in order: a second ping would come before this request.
    client->send(std::make_shared<TestRequest>(1, "START"));
    waitForRequests(1);
    EXPECT_EQ(entries("ping").size(), 1u);
    EXPECT_EQ(listener->disconnects(), 0) << "the detached channel reports nothing";
}

}  // namespace
}  // namespace kavri::test
