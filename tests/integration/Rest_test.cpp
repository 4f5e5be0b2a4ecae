/*
 * Checks what the REST client sends and how it handles the reference server's replies, along with
 * the HTTPS crash-report and analytics transports. Each test calls the client with closures from
 * the fixture. These closures record an outcome (nullopt until one runs, then true for success)
 * and the parsed value. The test then runs the loop until idle and reads the requests the server
 * logged under "http". override replaces one endpoint's reply by setting the whole scenario.
 * onlyRequest expects exactly one logged request and returns an empty object when there is none,
 * so later lookups still have an object to index.
 */
#include <optional>

#include "IntegrationFixture.hpp"
#include "networking/KavriRESTClient.hpp"
#include "platform/analytics/AnalyticsClient.hpp"
#include "platform/analytics/HttpsAnalyticsTransport.hpp"
#include "platform/crash_report/CrashReportClient.hpp"
#include "platform/crash_report/HttpsCrashReportTransport.hpp"

namespace kavri::test {
namespace {

using nlohmann::json;

class RestTest : public IntegrationTest {
protected:
    // The client is bound to the fixture's dev endpoint when the fixture is constructed.
    KavriRESTClient client{*devEndpoint()};

    // Outcome of one call: nullopt until a closure ran; then true for success.
    std::optional<bool> outcome;
    std::optional<InfoResponse> info;
    std::optional<BaseResponse> base;
    std::optional<json> dictionary;

    KavriRESTClient::InfoClosure infoSuccess() {
        return [this](std::optional<InfoResponse> value) {
            outcome = true;
            info = value;
        };
    }
    // A failure is expected to carry no value.
    KavriRESTClient::InfoClosure infoFailure() {
        return [this](std::optional<InfoResponse> value) {
            outcome = false;
            EXPECT_FALSE(value.has_value());
        };
    }
    KavriRESTClient::DictionarySuccess dictionarySuccess() {
        return [this](std::optional<json> value) {
            outcome = true;
            dictionary = value;
        };
    }
    KavriRESTClient::Failure dictionaryFailure() {
        return [this] { outcome = false; };
    }

    void override(const std::string& request, json reply) {
        // The whole scenario is replaced, so only one override holds at a time.
        server->setScenario({{"rest", {{request, std::move(reply)}}}});
    }

    json onlyRequest() {
        auto requests = entries("http");
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? json::object() : requests.front();
    }
};

TEST_F(RestTest, IdentInformationIsAGetOfTheTokenWithJsonContentType) {
    client.getInfo("DEV-ABCDE", infoSuccess(), infoFailure());
    runUntilIdle();
    ASSERT_EQ(outcome, true);
    EXPECT_EQ(info->shortName, "reference");
    EXPECT_TRUE(info->isDraxion);
    auto request = onlyRequest();
    EXPECT_EQ(request["method"], "GET");
    EXPECT_EQ(request["host"], "api.dev.ref.kavri.test");
    EXPECT_EQ(request["target"], "/api/v1/DEV-ABCDE");
    EXPECT_EQ(request["headers"]["Content-Type"], "application/json");
    // The client must not add an Expect header to its requests.
    EXPECT_FALSE(request["headers"].contains("Expect"));
}

TEST_F(RestTest, StartCallSendsTheSettingTokenAndTheClientRecord) {
    client.startCallToken = "DEV-QWERT";
    ClientInfo device;
    device.language = "de";
    device.screenWidth = 1170;
    std::optional<BaseResponse> reply;
    client.startIdent(
        "DEV-ABCDE", "reference", device,
        [&](std::optional<BaseResponse> value) {
            outcome = true;
            reply = value;
        },
        [&](std::optional<BaseResponse>) { outcome = false; });
    runUntilIdle();
    ASSERT_EQ(outcome, true);
    EXPECT_EQ(reply->sessionKey, "SESSION-DEV-ABCDE");
    auto request = onlyRequest();
    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(request["target"], "/api/v1/reference/identifications/DEV-ABCDE/start");
    // The body carries the setting token from startCallToken, not the ident token.
    EXPECT_EQ(request["body"]["token"], "DEV-QWERT");
    EXPECT_EQ(request["body"]["clientInfo"]["language"], "de");
    EXPECT_EQ(request["body"]["clientInfo"]["screenWidth"], 1170);
    // Thirteen clientInfo fields in total, so an added or dropped field fails here.
    EXPECT_EQ(request["body"]["clientInfo"].size(), 13u);
    EXPECT_EQ(request["body"].dump().find("DEV-ABCDE"), std::string::npos) << "the ident token only goes in the path";
}

TEST_F(RestTest, PathSegmentsFromOutsideArePercentEncoded) {
    client.cancelIdent("DEV-ABCDE", "../evil name?x", infoSuccess(), infoFailure());
    runUntilIdle();
    auto request = onlyRequest();
    // Traced: "/" becomes %2F, the space %20 and "?" %3F, while the dots stay, so the segment
    // cannot climb out of its path position.
    EXPECT_EQ(request["target"], "/api/v1/..%2Fevil%20name%3Fx/identifications/DEV-ABCDE/canceled");
    EXPECT_EQ(request["body"], json({{"", ""}}));
}

TEST_F(RestTest, ResourcesAreAPostToTheResourceHost) {
    client.getResources("SESSION-1", "de", false, dictionarySuccess(), dictionaryFailure());
    runUntilIdle();
    ASSERT_EQ(outcome, true);
    EXPECT_TRUE(dictionary->contains("customizations"));
    auto request = onlyRequest();
    EXPECT_EQ(request["host"], "ai.dev.ref.kavri.test");
    EXPECT_EQ(request["target"], "/api/v1/resources");
    // "session.key" is sent as one dotted key, not a nested object.
    EXPECT_EQ(request["body"], json({{"language", "de"}, {"session.key", "SESSION-1"}}));
}

TEST_F(RestTest, ResourcesFallBackToEnglishOnceWhenTooFewTexts) {
    struct Case {
        size_t firstCount;
        std::optional<size_t> englishCount;
        bool succeeds;
        size_t requests;
    };
    // Traced: 60 texts succeed on the first request. With 59, one English retry follows; it
    // succeeds with 60 and fails with 59. There is never a third request.
    for (const Case& c : {Case{60, std::nullopt, true, 1}, Case{59, 60, true, 2}, Case{59, 59, false, 2}}) {
        json messagesFirst = json::object(), messagesEnglish = json::object();
        for (size_t i = 0; i < c.firstCount; ++i) messagesFirst["k" + std::to_string(i)] = "t";
        for (size_t i = 0; i < c.englishCount.value_or(0); ++i) messagesEnglish["k" + std::to_string(i)] = "t";
        // The override is per address, so the English retry is told apart by a delayed swap.
        server->setScenario({{"rest", {{"POST /api/v1/resources", {{"body", {{"messages", messagesFirst}}}}}}}});
        server->clearTranscript();
        outcome.reset();
        client.getResources("S", "fr", false, dictionarySuccess(), dictionaryFailure());
        // Waiting for the first request to be logged means only the retry sees the English set.
        ASSERT_TRUE(server->waitFor([](const json& e) { return e["kind"] == "http"; }));
        server->setScenario({{"rest", {{"POST /api/v1/resources", {{"body", {{"messages", messagesEnglish}}}}}}}});
        runUntilIdle();
        EXPECT_EQ(outcome, c.succeeds) << c.firstCount;
        auto requests = entries("http");
        ASSERT_EQ(requests.size(), c.requests) << c.firstCount;
        if (c.requests == 2) {
            EXPECT_EQ(requests[1]["body"]["language"], "en");
        }
    }
}

TEST_F(RestTest, ResourcesFailingWithAServerErrorAreNotRetried) {
    // Unlike too few texts, a 500 fails with no English retry.
    override("POST /api/v1/resources", {{"status", 500}});
    client.getResources("S", "fr", false, dictionarySuccess(), dictionaryFailure());
    runUntilIdle();
    EXPECT_EQ(outcome, false);
    EXPECT_EQ(entries("http").size(), 1u);
}

TEST_F(RestTest, MessagesAskForTheLanguageThenEnglish) {
    client.getMessages("fr", dictionarySuccess(), dictionaryFailure());
    runUntilIdle();
    ASSERT_EQ(outcome, true);
    EXPECT_TRUE(dictionary->contains("js.kavri.platform.start.wrongSDK"));
    auto request = onlyRequest();
    EXPECT_EQ(request["target"], "/assets/messages.json");
    // One request asks for the language with English as the second choice.
    EXPECT_EQ(request["headers"]["Accept-Language"], "fr,en");
}

TEST_F(RestTest, UnusableRepliesAreFailures) {
    struct Case {
        const char* name;
        json reply;
        bool succeeds;
    };
    // 200 and 299 succeed while 300 and 404 fail, so only 2xx counts. A body that is empty, not a
    // JSON object, or truncated fails even with status 200.
    const Case cases[] = {
        {"status 200", {{"status", 200}, {"body", {{"shortname", "x"}}}}, true},
        {"status 299", {{"status", 299}, {"body", {{"shortname", "x"}}}}, true},
        {"status 300", {{"status", 300}, {"body", {{"shortname", "x"}}}}, false},
        {"status 404", {{"status", 404}, {"body", {{"shortname", "x"}}}}, false},
        {"empty body", {{"status", 200}, {"body_text", ""}}, false},
        {"not JSON", {{"status", 200}, {"body_text", "<html>"}}, false},
        {"JSON list", {{"status", 200}, {"body_text", "[1,2]"}}, false},
        {"JSON string", {{"status", 200}, {"body_text", "\"x\""}}, false},
        {"truncated", {{"status", 200}, {"body", {{"shortname", "a long enough name"}}}, {"truncate", true}}, false},
    };
    for (const auto& c : cases) {
        override("GET /api/v1/DEV-ABCDE", c.reply);
        outcome.reset();
        info.reset();
        client.getInfo("DEV-ABCDE", infoSuccess(), infoFailure());
        runUntilIdle();
        EXPECT_EQ(outcome, c.succeeds) << c.name;
        if (c.succeeds) {
            EXPECT_EQ(info->shortName, "x");
            // Fields missing from the body come out as 0 and false.
            EXPECT_EQ(info->id, 0);
            EXPECT_FALSE(info->isDraxion);
        }
    }
}

TEST_F(RestTest, ABodyThatCannotBeSerialisedFailsAtOnceWithoutARequest) {
    ClientInfo device;
    // The bytes 0xFF 0xFE are not valid UTF-8, so serialising the body fails before any request is
    // made.
    device.deviceInfo = std::string("\xFF\xFE", 2);  // not UTF-8
    bool failed = false;
    client.startIdent(
        "DEV-ABCDE", "reference", device, [](std::optional<BaseResponse>) { FAIL(); },
        [&](std::optional<BaseResponse> value) {
            failed = true;
            EXPECT_FALSE(value.has_value());
        });
    // The failure closure runs synchronously with no value, and nothing reaches the server.
    EXPECT_TRUE(failed) << "called on the calling thread before returning";
    runUntilIdle();
    EXPECT_TRUE(entries("http").empty());
}

TEST_F(RestTest, PeersThatCannotBeVerifiedAreRefused) {
    // A certificate for other host names, signed by the trusted authority.
    server->stop();
    // The certificate is still signed by the trusted authority, so only the host-name check can
    // refuse it.
    reference::ReferenceServer::Options wrongName;
    wrongName.certificateHosts = {"other.kavri.test"};
    server = startServer(wrongName);
    trust(*server);
    client.getInfo("DEV-ABCDE", infoSuccess(), infoFailure());
    runUntilIdle();
    EXPECT_EQ(outcome, false) << "host name";
    EXPECT_TRUE(entries("http").empty());

    // A certificate from an authority nobody trusts: the trusted file is another server's.
    server->stop();
    auto other = startServer({});
    server = startServer({}, false);
    trust(*server);
    outcome.reset();
    client.getInfo("DEV-ABCDE", infoSuccess(), infoFailure());
    runUntilIdle();
    EXPECT_EQ(outcome, false) << "authority";
    EXPECT_TRUE(entries("http").empty());
    // other is stopped only after the check, because the trusted file came from it.
    other->stop();
}

TEST_F(RestTest, CrashReportsAndAnalyticsArePostedAsJson) {
    platform::HttpsCrashReportTransport crashTransport;
    crashTransport.send("https://api.ref.kavri.test/api/7/events", "secret-key", R"({"message":"boom"})");
    platform::HttpsAnalyticsTransport analyticsTransport;
    analyticsTransport.send("https://api.ref.kavri.test", R"({"events":[]})");
    runUntilIdle();
    auto requests = entries("http");
    ASSERT_EQ(requests.size(), 2u);
    // The two transports send independently, so the requests are sorted by target before checking.
    std::sort(requests.begin(), requests.end(),
              [](const json& a, const json& b) { return a["target"].get<std::string>() < b["target"].get<std::string>(); });
    EXPECT_EQ(requests[0]["target"], "/analytics/batch");
    EXPECT_EQ(requests[0]["body"], json({{"events", json::array()}}));
    EXPECT_EQ(requests[1]["target"], "/api/7/events");
    // The crash-report key travels in the X-Crash-Report-Key header, not in the body.
    EXPECT_EQ(requests[1]["headers"]["X-Crash-Report-Key"], "secret-key");
    EXPECT_EQ(requests[1]["body"]["message"], "boom");
}

TEST_F(RestTest, AnalyticsClientSendsItsBatchesOverHttps) {
    platform::AnalyticsClient analytics;
    analytics.setTransport(std::make_shared<platform::HttpsAnalyticsTransport>());
    // An event recorded before start is dropped: the only events batch holds just the "step"
    // event.
    analytics.recordEvent("ignored before start");
    platform::AnalyticsConfig config;
    config.appKey = "app";
    config.host = "https://api.ref.kavri.test";
    config.deviceID = "device-1";
    analytics.start(config);
    analytics.beginSession();
    analytics.recordEvent("step", {{"state", "FRONT_OCR"}});
    analytics.endSession();
    runUntilIdle();
    auto requests = entries("http");
    ASSERT_EQ(requests.size(), 3u);
    bool sawEvent = false;
    for (const auto& request : requests) {
        // Every one of the three requests carries the configured app_key.
        EXPECT_EQ(request["body"]["app_key"], "app");
        if (request["body"].contains("events")) {
            ASSERT_EQ(request["body"]["events"].size(), 1u);
            EXPECT_EQ(request["body"]["events"][0]["key"], "step");
            EXPECT_EQ(request["body"]["events"][0]["segmentation"]["state"], "FRONT_OCR");
            sawEvent = true;
        }
    }
    EXPECT_TRUE(sawEvent);
}

}  // namespace
}  // namespace kavri::test
