/*
 * Exercises a session's preparation end to end against the reference server: the orchestrator's
 * ident-information GET, start POST and resources POST, font downloads and the animation cache,
 * the English retry on too few texts, failures mapped to their texts, and KavriSDK::start
 * reporting once and claiming the session's end. Tests set replies with setScenario and inspect
 * the transcript and process-wide singletons. SetUp exports the domains before the base SetUp,
 * sets the device languages and installs the router double; TearDown shuts the broker, stops the
 * WebSocket client and drains the queue before resetting logging, router and resources.
 */
#include <cstdlib>
#include <optional>

#include "AnalyticsCapture.hpp"
#include "IntegrationFixture.hpp"
#include "RouterDouble.hpp"
#include "TempDirectory.hpp"
#include "basics/CrashReportLogProvider.hpp"
#include "basics/ExtLog.hpp"
#include "basics/KavriNetwork.hpp"
#include "kavri/KavriSDK.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/Locale.hpp"
#include "platform/network/ReachabilityFlagsProvider.hpp"
#include "platform/ui/ViewController.hpp"
#include "screens/KavriUIRouter.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/KavriServiceBroker.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/LottieAnimationCache.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"

namespace kavri::test {
namespace {

using nlohmann::json;

/// The preparation of a session and its hand-over to the step loop, through the orchestrator
/// and the entry object, against the reference server.
class PreparationTest : public IntegrationTest {
protected:
    void SetUp() override {
        // The orchestrator finds the endpoint through the process-wide table.
        ::setenv("KAVRI_MAIN_DOMAIN", mainDomain, 1);
        ::setenv("KAVRI_SECOND_DOMAIN", secondDomain, 1);
        IntegrationTest::SetUp();
        // The device language: the start's clientInfo reports "pt", and a blank preferred language
        // falls back to it.
        platform::Locale::preferredLanguages() = {"pt-BR", "en"};
        // The double records in begunWith the tokens the flow was started with.
        router = RouterDouble::install();
    }
    void TearDown() override {
        // Background work is stopped before runUntilIdle drains what it queued; the orchestrator
        // is a process-wide singleton, so its resources are reset for the next test.
        KavriServiceBroker::shared().shutdown();
        orchestrator.WSClient()->stop();
        runUntilIdle();
        ExtLog::setProvider(nullptr);
        RouterDouble::uninstall();
        orchestrator.resetResources();
        IntegrationTest::TearDown();
    }

    /// Runs a preparation to its end; the (success, message) it ended with.
    std::pair<bool, std::string> prepare(const std::string& preferredLanguage) {
        std::optional<std::pair<bool, std::string>> outcome;
        int calls = 0;
        orchestrator.prepare(token, preferredLanguage, [&](bool success, const std::string& message) {
            ++calls;
            outcome.emplace(success, message);
        });
        // Up to 60 s of real time; runUntilIdle afterwards lets a second completion show up in the
        // count below.
        EXPECT_TRUE(pumpUntil([&] { return outcome.has_value(); }, std::chrono::seconds(60)));
        runUntilIdle();
        EXPECT_EQ(calls, 1);
        // (false, "no outcome") when the completion never ran.
        return outcome.value_or(std::pair{false, std::string("no outcome")});
    }

    std::vector<json> requestsTo(const std::string& method, const std::string& target) {
        std::vector<json> found;
        for (const auto& entry : entries("http")) {
            if (entry["method"] == method && entry["target"] == target) found.push_back(entry);
        }
        return found;
    }

    // Keys text_0 to text_{count-1}, each "Text"; 60 entries pass the preparation's check, 59
    // trigger the retry.
    static json messages(int count) {
        json table = json::object();
        for (int i = 0; i < count; ++i) table["text_" + std::to_string(i)] = "Text";
        return table;
    }

    static constexpr const char* token = "DEV-ABCDE";
    static constexpr const char* startTarget = "/api/v1/reference/identifications/DEV-ABCDE/start";
    // The same instance in every test, so state carries over unless TearDown resets it.
    KavriIdentOrchestrator& orchestrator = KavriIdentOrchestrator::shared();
    std::shared_ptr<RouterDouble> router;
};

TEST_F(PreparationTest, IdentInformationStartAndResources) {
    auto [success, message] = prepare("de");
    EXPECT_TRUE(success);
    EXPECT_EQ(message, "");
    EXPECT_EQ(orchestrator.shortname(), "reference");
    EXPECT_EQ(orchestrator.session(), "SESSION-DEV-ABCDE");

    ASSERT_EQ(requestsTo("GET", "/api/v1/DEV-ABCDE").size(), 1u);
    auto start = requestsTo("POST", startTarget);
    ASSERT_EQ(start.size(), 1u);
    // The start reports the device language "pt" while the resources below ask for the preferred
    // "de".
    EXPECT_EQ(start[0]["body"]["clientInfo"]["language"], "pt");
    EXPECT_EQ(start[0]["body"]["clientInfo"]["clientVersion"], "IOSSDK,0.1.0");
    auto resources = requestsTo("POST", "/api/v1/resources");
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0]["body"], (json{{"language", "de"}, {"session.key", "SESSION-DEV-ABCDE"}}));

    // The resources reached the texts and the configuration.
    EXPECT_EQ(KavriTextService::shared().text("kavri_text_3"), "Text 3");
    const auto& intro = KavriSDK::shared().config().getIntroData();
    ASSERT_EQ(intro.size(), 1u);
    EXPECT_EQ(intro[0].title, "Get your document ready");

    // Crash reporting is configured from the ident information.
    auto provider = std::dynamic_pointer_cast<CrashReportLogProvider>(ExtLog::provider());
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->environment(), "DEV");
    ASSERT_EQ(provider->fingerprint().size(), 2u);
    EXPECT_EQ(provider->tags().at("SDK Version"), "0.1.0");
}

TEST_F(PreparationTest, ResourcesDownloadTheListedFacesAndWarmTheAnimationCache) {
    TempDirectory documents;
    // Downloaded faces land in this temporary directory; the setting is cleared at the end.
    platform::FileManager::defaultManager().setDocumentDirectory(documents.path());
    const auto defaults = KavriFontAssets::fontURLs();
    const char* fontTarget = "/api/v1/resources/SESSION-DEV-ABCDE/font/bold";
    auto resourcesWithFonts = [](const json& fonts) {
        return json{{"rest", {{"POST /api/v1/resources", {{"body", {{"messages", messages(60)}, {"fonts", fonts}}}}}}}};
    };

    // Unknown names are skipped; the listed face is fetched with the session key and stored.
    server->setScenario(resourcesWithFonts({"bold", "italic"}));
    // An entry from before this preparation, to show the preparation empties the cache.
    LottieAnimationCache::shared().setAnimation("earlier session",
                                                *LottieAnimationExtension::bundleAnimation("checkmark"));
    ASSERT_TRUE(prepare("en").first);
    EXPECT_EQ(requestsTo("GET", fontTarget).size(), 1u);
    // Counting every /font/ request shows "italic" fetched nothing and "bold" was fetched once.
    size_t fontRequests = 0;
    for (const auto& entry : entries("http")) {
        fontRequests += entry.value("target", "").find("/font/") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(fontRequests, 1u);
    // The stored face is named after its font key in the document directory.
    EXPECT_EQ(KavriFontAssets::fontURLs().at(AssetFontKey::kavri_platform_font_url_bold),
              documents.path() / "kavri_platform_font_url_bold");
    // The animation cache starts afresh with the first screens' animations.
    EXPECT_FALSE(LottieAnimationCache::shared().contains("earlier session"));
    const auto loading = KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_global_animationUrl_loading);
    ASSERT_TRUE(loading);
    EXPECT_TRUE(LottieAnimationCache::shared().contains(LottieAnimationExtension::bundleCacheKey(*loading)));

    // The next session starts from the default faces: a failed download keeps the default.
    server->setScenario({{"rest",
                          {{"POST /api/v1/resources", {{"body", {{"messages", messages(60)}, {"fonts", {"bold"}}}}}},
                           {std::string("GET ") + fontTarget, {{"status", 404}, {"body_text", "not found"}}}}}});
    ASSERT_TRUE(prepare("en").first);
    EXPECT_EQ(KavriFontAssets::fontURLs(), defaults);
    platform::FileManager::defaultManager().setDocumentDirectory(std::nullopt);
}

TEST_F(PreparationTest, FewerThanSixtyTextsAreAskedForOnceMoreInEnglishThenFail) {
    // One text short of sixty, with a 200 status.
    server->setScenario(
        {{"rest", {{"POST /api/v1/resources", {{"status", 200}, {"body", {{"messages", messages(59)}}}}}}}});
    auto [success, message] = prepare("   ");  // only blanks: the device's language is asked for
    EXPECT_FALSE(success);
    EXPECT_EQ(message, KavriIdentOrchestrator::startFailureText());
    auto resources = requestsTo("POST", "/api/v1/resources");
    // The first request uses the device language, the retry English, and the preparation fails
    // after both.
    ASSERT_EQ(resources.size(), 2u);
    EXPECT_EQ(resources[0]["body"]["language"], "pt");
    EXPECT_EQ(resources[1]["body"]["language"], "en");
}

// A token of another client kind gets its own text; every other failure, including an empty
// session key in a 200 reply, gets the generic start-failure text.
TEST_F(PreparationTest, FailuresEndWithTheirText) {
    struct Case {
        std::string request;
        json reply;
        std::string message;
    };
    const std::vector<Case> cases{
        {"GET /api/v1/DEV-ABCDE",
         {{"status", 200}, {"body", {{"shortname", "other"}, {"settings", {{"isdraxion", false}}}}}},
         "This token belongs to another kind of client."},
        {"GET /api/v1/DEV-ABCDE",
         {{"status", 503}, {"body", json::object()}},
         KavriIdentOrchestrator::startFailureText()},
        {std::string("POST ") + startTarget,
         {{"status", 500}, {"body", json::object()}},
         KavriIdentOrchestrator::startFailureText()},
        {std::string("POST ") + startTarget,
         {{"status", 200}, {"body", {{"kavriPlatformSessionKey", ""}}}},
         KavriIdentOrchestrator::startFailureText()},
        {"POST /api/v1/resources",
         {{"status", 500}, {"body", json::object()}},
         KavriIdentOrchestrator::startFailureText()},
    };
    for (const auto& c : cases) {
        server->setScenario({{"rest", {{c.request, c.reply}}}});
        // Cleared per case so the transcript holds only this case's requests.
        server->clearTranscript();
        auto [success, message] = prepare("en");
        EXPECT_FALSE(success) << c.request;
        EXPECT_EQ(message, c.message) << c.request;
    }
}

// A failed preparation reports through the start's listener after its event, and claims the end
// of the session: a later end of the flow (here a router made meanwhile, without screens) reports
// no second result. The kept listener stays.
TEST_F(PreparationTest, AFailedPreparationReportsOnceAndClaimsTheEndOfTheSession) {
    // A fake reachability provider reports the SDK's reachability host as reachable; both globals
    // are reset at the end.
    auto reachability = std::make_shared<platform::FakeReachabilityFlagsProvider>();
    reachability->setFlags(KavriSDK::shared().reachabilityHost, platform::ReachabilityFlag::reachable);
    platform::ReachabilityFlagsProvider::setCurrent(reachability);
    server->setScenario({{"rest", {{"GET /api/v1/DEV-ABCDE", {{"status", 503}, {"body", json::object()}}}}}});
    AnalyticsCapture analytics;

    int calls = 0;
    std::optional<KavriSDK::IdentResult> result;
    std::string message;
    std::vector<std::string> eventsAtTheListener;
    KavriSDK::shared().start("DEV-ABCDE", "en", std::make_shared<platform::ViewController>(),
                             [&](KavriSDK::IdentResult identResult, const std::string& text) {
                                 ++calls;
                                 result = identResult;
                                 message = text;
                                 // A snapshot at callback time proves the failure event was
                                 // recorded before the listener ran.
                                 eventsAtTheListener = analytics.events();
                             });
    ASSERT_TRUE(pumpUntil([&] { return calls > 0; }, std::chrono::seconds(60)));
    runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result, KavriSDK::IdentResult::ERROR);
    EXPECT_EQ(message, KavriIdentOrchestrator::startFailureText());
    EXPECT_EQ(eventsAtTheListener, std::vector<std::string>{"Ident Start Failure"}) << "the event first";
    // The failure came before any screen, so the router was never started.
    EXPECT_TRUE(router->begunWith.empty());

    // A later end finds the session's end claimed and tells the host nothing more.
    RouterDouble::uninstall();
    KavriUIRouter::Environment environment;
    auto late = std::make_shared<KavriUIRouter>(environment);
    // The late router replaces the shared one; its FINISHED end must not reach the listener a
    // second time.
    KavriUIRouterProtocol::sharedInstance() = late;
    late->finishFlow(KavriSDK::IdentResult::FINISHED, "Success");
    runUntilIdle();
    EXPECT_EQ(calls, 1);
    // False because the failed preparation already claimed the end.
    EXPECT_FALSE(KavriSDK::shared().claimSessionEnd());

    KavriNetwork::reachability() = nullptr;
    platform::ReachabilityFlagsProvider::setCurrent(nullptr);
}

TEST_F(PreparationTest, WholeSessionThroughTheEntryObjectEndsOnceWithTheUpgradeText) {
    auto reachability = std::make_shared<platform::FakeReachabilityFlagsProvider>();
    reachability->setFlags(KavriSDK::shared().reachabilityHost, platform::ReachabilityFlag::reachable);
    platform::ReachabilityFlagsProvider::setCurrent(reachability);
    // The START reply carries version 3.0.0; the session is expected to end with the
    // upgrade-needed text.
    server->setScenario({{"replies", {{"START", {{"next_state", "FRONT_SEGMENTATION"}, {"version", "3.0.0"}}}}}});

    int calls = 0;
    std::optional<KavriSDK::IdentResult> result;
    std::string message;
    // Surrounding blanks and the tab are stripped: the router is started with "DEV-ABCDE".
    KavriSDK::shared().start("  DEV-ABCDE\t", "en", std::make_shared<platform::ViewController>(),
                             [&](KavriSDK::IdentResult identResult, const std::string& text) {
                                 ++calls;
                                 result = identResult;
                                 message = text;
                             });
    ASSERT_TRUE(pumpUntil([&] { return !router->begunWith.empty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(router->begunWith, std::vector<std::string>{"DEV-ABCDE"});
    // The theme's fonts were registered before the first screen: names of registered faces.
    EXPECT_NE(KavriFontAssets::fontNames().at(FontFace::Regular),
              KavriFontAssets::defaultFontAssetNames().at(FontFace::Regular));

    // The router shows the identification screen, which starts the step loop.
    orchestrator.startProcess();
    ASSERT_TRUE(pumpUntil([&] { return calls > 0; }, std::chrono::seconds(60)));
    runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result, KavriSDK::IdentResult::ERROR);
    EXPECT_EQ(message,
              KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_ident_result_upgrade_needed));
    bool startSent = false;
    // Looks for a START command sent in the START state among the WebSocket entries.
    for (const auto& entry : entries("ws")) {
        if (entry["request"]["command"] == "START" && entry["request"]["state"] == "START") startSent = true;
    }
    EXPECT_TRUE(startSent);

    // A second end of the same session finds no listener.
    KavriSDK::shared().finish(KavriSDK::IdentResult::ERROR, "again");
    EXPECT_EQ(calls, 1);

    KavriNetwork::reachability() = nullptr;
    platform::ReachabilityFlagsProvider::setCurrent(nullptr);
}

}  // namespace
}  // namespace kavri::test
