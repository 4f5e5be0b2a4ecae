// Round trip of a 100 KB request and its 100 KB reply over loopback TLS through the WebSocket
// client and the reference server.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "ReferenceServer.hpp"
#include "networking/KavriNetworkConfiguration.hpp"
#include "networking/KavriWebSocketClient.hpp"
#include "platform/dispatch/MainRunLoop.hpp"
#include "platform/network/NetworkSettings.hpp"

namespace {

using nlohmann::json;
// 100 × 1024 = 102400 bytes: the size of both the random request blob and the reply text.
constexpr size_t payloadBytes = 100 * 1024;

// A request whose packed form is a msgpack map carrying the blob as binary under data.image, with
// command and state FRONT_OCR, the key the server scenario replies to.
class BlobRequest final : public kavri::Sendable {
public:
    explicit BlobRequest(std::vector<uint8_t> blob) : blob_(std::move(blob)) {}
    int64_t identifier() const override { return 1; }
    std::string content() const override { return "FRONT_OCR"; }
    // Encodes anew on every call. json::binary makes the blob a msgpack bin, so the packed size
    // stays close to the blob's size plus the short header fields.
    std::vector<uint8_t> packedBytes() const override {
        return json::to_msgpack(json{{"id", 1},
                                     {"command", "FRONT_OCR"},
                                     {"version", "2.10.0"},
                                     {"token", "SESSION"},
                                     {"state", "FRONT_OCR"},
                                     {"data", {{"image", json::binary(blob_)}}}});
    }

private:
    std::vector<uint8_t> blob_;
};

// Counts replies and keeps the size of the latest one; the timed loop waits for the count to grow.
class CountingListener final : public kavri::KavriWebSocketClientListener {
public:
    void notify(const std::vector<uint8_t>& data) override {
        ++replies;
        replyBytes = data.size();
    }
    void disconnected() override {}
    void closedNormally() override {}
    size_t replies = 0;
    size_t replyBytes = 0;
};

// Runs main-loop turns until the predicate holds, checking it before each turn, so a predicate
// already true returns at once. A turn that runs nothing yields the thread; after 10 seconds it
// gives up and returns false.
bool pumpUntil(const std::function<bool()>& predicate) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!predicate()) {
        if (kavri::platform::MainRunLoop::shared().runOnce() == 0) std::this_thread::yield();
        if (std::chrono::steady_clock::now() > deadline) return false;
    }
    return true;
}

void BM_WebSocketRoundTrip100KB(benchmark::State& state) {
    // A fixed seed gives the same request bytes and reply text on every run.
    std::mt19937 random(7);
    std::vector<uint8_t> blob(payloadBytes);
    for (auto& byte : blob) byte = static_cast<uint8_t>(random());
    std::string replyText(payloadBytes, ' ');
    // '!' plus 0 to 89 gives character codes 33 to 122, all printable.
    for (auto& c : replyText) c = static_cast<char>('!' + random() % 90);

    // The reference server's CA file is also given to the process-wide network settings as an
    // extra CA, so the client accepts the loopback TLS server; it is removed at the end.
    auto caFile = (std::filesystem::temp_directory_path() / "kavri-bench-ca.pem").string();
    kavri::reference::ReferenceServer::Options options;
    options.caPemPath = caFile;
    // Replying to FRONT_OCR with next_state FRONT_OCR keeps the session state unchanged, so every
    // iteration's request gets the same reply.
    options.scenario = {{"replies", {{"FRONT_OCR", {{"next_state", "FRONT_OCR"}, {"data", {{"text", replyText}}}}}}}};
    kavri::reference::ReferenceServer server(options);
    server.start();
    auto& settings = kavri::platform::NetworkSettings::shared();
    settings.setExtraCaFile(caFile);
    for (const auto& host : server.hostNames()) settings.setConnectTarget(host, {"127.0.0.1", server.port()});

    kavri::KavriNetworkConfiguration table(options.mainDomain, options.secondDomain);
    kavri::KavriWebSocketClient client;
    auto listener = std::make_shared<CountingListener>();
    client.addListener(listener);
    bool connected = false;
    client.connect(
        *table.endpointForToken("DEV-ABCDE"), [&] { connected = true; }, nullptr);
    if (!pumpUntil([&] { return connected; })) {
        state.SkipWithError("cannot connect to the reference server");
        return;
    }
    auto request = std::make_shared<BlobRequest>(blob);
    // Measured once, outside the timed loop, for the byte counters.
    size_t requestBytes = request->packedBytes().size();
    for (auto _ : state) {
        size_t before = listener->replies;
        client.send(request);
        if (!pumpUntil([&] { return listener->replies > before; })) {
            state.SkipWithError("no reply");
            break;
        }
    }
    // For example, 1000 iterations of a 102.5 KB request and a 102.5 KB reply count about 205 MB
    // processed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (requestBytes + listener->replyBytes)));
    state.counters["request_bytes"] = static_cast<double>(requestBytes);
    state.counters["reply_bytes"] = static_cast<double>(listener->replyBytes);
    // The network settings are shared by the whole process, so the connect targets and CA file are
    // reset once client and server have stopped.
    client.stop();
    server.stop();
    settings.clearConnectTargets();
    settings.setExtraCaFile("");
    std::filesystem::remove(caFile);
}
// Real time is used because the round trip waits on the server and the network, which the main
// thread's CPU time would not include.
BENCHMARK(BM_WebSocketRoundTrip100KB)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
