/*
 * Checks that the REST client, the plain HTTP client and the animation download hold up against a
 * reference server that sends oversize or inflating bodies, bodies that never end, or redirects to
 * another host, and that the TLS hello offers nothing below 1.2. Each test sets the server's reply
 * for one request with setScenario, makes the call and drives the main queue until it settles. It
 * then reads the recorded outcome, the memory rise or the server's transcript.
 */
#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

#include "IntegrationFixture.hpp"
#include "PeakMemory.hpp"
#include "networking/KavriRESTClient.hpp"
#include "platform/network/HttpClient.hpp"
#include "theme/extension/LottieAnimationCache.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"

namespace kavri::test {
namespace {

using nlohmann::json;

// Two of these are the inflated size the gzip case asks the server for.
constexpr uint64_t kGiB = 1024ull * 1024 * 1024;
// Far less than any of the hostile bodies, far more than the largest body the framework keeps.
constexpr size_t kMemoryCeilingMiB = 300;

/// A peer that misbehaves at the HTTP level: bodies that inflate or run without end, and
/// redirects to another host.
class HostileHttpTest : public IntegrationTest {
protected:
    // The base class's table is built before this member, so the dev token's endpoint is ready;
    // the connect-to overrides from SetUp send its calls to the loopback server.
    KavriRESTClient client{*devEndpoint()};
    // Stays empty until a callback runs: true from the success callback, false from the failure
    // one. Tests compare it with false, so a call that never completes fails them as well.
    std::optional<bool> outcome;

    /// Sends the ident-information call and waits for its outcome.
    void askForInfo() {
        // Both callbacks ignore the response; only which one ran is recorded.
        client.getInfo(
            "DEV-ABCDE", [&](std::optional<InfoResponse>) { outcome = true; },
            [&](std::optional<InfoResponse>) { outcome = false; });
        runUntilIdle();
    }

    // Uses the server's first host name, which trust() maps to the loopback port.
    std::string url(const std::string& path) const { return "https://" + server->hostNames().front() + path; }
};

TEST_F(HostileHttpTest, RestRepliesAboveTheSizeLimitFailWithoutExhaustingMemory) {
    struct Case {
        const char* name;
        json reply;
    };
    const Case cases[] = {
        {"2 MB of gzip inflating to 2 GiB", {{"gzip_bomb_bytes", 2 * kGiB}}},
        {"1.5 GB body", {{"huge_body_bytes", 1'500'000'000ull}}},
    };
    for (const auto& c : cases) {
        // Each case replaces the resources reply, and the outcome is reset so that the previous
        // case's result cannot satisfy this one.
        server->setScenario({{"rest", {{"POST /api/v1/resources", c.reply}}}});
        outcome.reset();
        // Made just before the call, so the rise compared with the 300 MiB ceiling covers this
        // case's download.
        const test::PeakMemory memory;
        client.getResources(
            "S", "en", true, [&](std::optional<json>) { outcome = true; }, [&] { outcome = false; });
        runUntilIdle();
        EXPECT_EQ(outcome, false) << c.name;
        EXPECT_LT(memory.riseMiB(), kMemoryCeilingMiB) << c.name;
    }
}

TEST_F(HostileHttpTest, RestFollowsNoRedirectToAnotherHost) {
    const auto hosts = server->hostNames();
    // Picks any host of the server other than the main API host, as the redirect's destination.
    const auto other =
        std::find_if(hosts.begin(), hosts.end(), [](const auto& h) { return h != "api.dev.ref.kavri.test"; });
    ASSERT_NE(other, hosts.end());
    // The other host would answer the redirected call with a good ident reply.
    server->setScenario(
        {{"rest",
          {{"GET /api/v1/DEV-ABCDE",
            {{"status", 302}, {"headers", {{"Location", "https://" + *other + "/api/v1/DEV-OTHER"}}}}}}}});
    askForInfo();
    EXPECT_EQ(outcome, false);
    // A single recorded request, to the original target, shows the 302 was not followed.
    const auto requests = entries("http");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front()["target"], "/api/v1/DEV-ABCDE");
}

TEST_F(HostileHttpTest, ABodyThatNeverEndsIsCutByTheTotalLimit) {
    server->setScenario(
        {{"rest", {{"GET /anim/endless.json", {{"endless", true}}}, {"GET /endless", {{"endless", true}}}}}});

    platform::HttpRequest request;
    request.url = url("/endless");
    // With a one-second total limit, finishing well within 30 s shows the total limit, not a stall
    // limit, ended the transfer.
    request.totalTimeoutSeconds = 1;
    const auto started = std::chrono::steady_clock::now();
    const auto response = platform::HttpClient::performNow(request);
    EXPECT_FALSE(response.completed);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "the stall limit never fires";

    // An animation download: the completion runs, with nothing, once the download's limit is up.
    const long saved = LottieAnimationExtension::downloadTotalSeconds;
    // A static setting: it is saved and then restored before the ASSERT below, so that a failed
    // wait does not leave other tests with the one-second limit.
    LottieAnimationExtension::downloadTotalSeconds = 1;
    int calls = 0;
    std::shared_ptr<platform::LottieAnimation> loaded;
    LottieAnimationExtension::loadedFrom(url("/anim/endless.json"), [&](auto animation) {
        ++calls;
        loaded = animation;
    });
    const bool ended = pumpUntil([&] { return calls > 0; }, std::chrono::seconds(30));
    LottieAnimationExtension::downloadTotalSeconds = saved;
    ASSERT_TRUE(ended);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(loaded);
    // A download that ended with nothing leaves no cache entry under its URL.
    EXPECT_FALSE(LottieAnimationCache::shared().contains(url("/anim/endless.json")));
}

TEST_F(HostileHttpTest, TransfersOfferNothingBelowTls12) {
    // The fixture's server is replaced by one that records TLS hellos; trust() points the CA file
    // and the connect targets at the new server's port.
    server->stop();
    reference::ReferenceServer::Options options;
    options.recordTlsHellos = true;
    server = startServer(options);
    trust(*server);
    askForInfo();
    EXPECT_EQ(outcome, true);
    const auto hellos = entries("tls_hello");
    ASSERT_FALSE(hellos.empty());
    // 0x0303 is TLS 1.2 in the hello's version encoding, so every hello must offer that or newer
    // as its lowest.
    for (const auto& hello : hellos) EXPECT_GE(hello["lowest_version"].get<int>(), 0x0303);
}

}  // namespace
}  // namespace kavri::test
