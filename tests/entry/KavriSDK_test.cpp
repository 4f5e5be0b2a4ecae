#include "kavri/KavriSDK.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "AnalyticsCapture.hpp"
#include "ManualClockFixture.hpp"
#include "RouterDouble.hpp"
#include "StdoutCapture.hpp"
#include "basics/KavriNetwork.hpp"
#include "networking/KavriNetworkConfiguration.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/MainRunLoop.hpp"
#include "platform/foundation/ProcessMemory.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/network/NetworkSettings.hpp"
#include "platform/network/ReachabilityFlagsProvider.hpp"
#include "platform/ui/ViewController.hpp"
#include "services/KavriIdentOrchestrator.hpp"

namespace kavri::test {
namespace {

TEST(KavriSDKTokens, FormatCheck) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"DEV-ABCDE", true},
        {"dev-abcde", true},      // case does not matter
        {"XYDEV-ABCDE", true},    // the patterns fix only the end
        {"DEVABCDE", false},      // the dash is required
        {"DEV-ABCDEF", false},    // one character too many after the dash
        {"INT-ABCDEF-GH", true},  // the long form
        {"DEV-\xC3\x84"
         "BCDE",
         true},  // a letter outside the Latin alphabet is one character
        {"DEV-ABC DE", false},
        {"DEV-ABCD!", false},
        {"DEV-ABCDE\n", false},
        {"", false},
    };
    for (const auto& [token, valid] : cases) {
        EXPECT_EQ(KavriSDK::shared().identHasValidFormat(token), valid) << token;
    }
}

TEST(KavriSDKTokens, AutoformatWhileTyping) {
    auto& sdk = KavriSDK::shared();
    // Typed one character at a time, each result put back into the field.
    std::string field;
    std::vector<std::string> shown;
    for (char c : std::string("devab")) {
        field = sdk.autoformatIdentEntry(field + c, std::string(1, c));
        shown.push_back(field);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"D", "DE", "DEV-", "DEV-A", "DEV-AB"}));
    // A deletion is not reformatted.
    EXPECT_EQ(sdk.autoformatIdentEntry("DEV", ""), "DEV");

    field.clear();
    for (char c : std::string("INTABCDEFGH")) field = sdk.autoformatIdentEntry(field + c, std::string(1, c));
    EXPECT_EQ(field, "INT-ABCDEF-GH");
    // Pasted in lower case the prefix finds no environment: the production form, one dash.
    EXPECT_EQ(sdk.autoformatIdentEntry("intabcdefgh", "intabcdefgh"), "INT-ABCDEFGH");
}

// The whole text upper-cased with the full mapping, which no mapping of one character at a time
// can give: "ß" becomes "SS", the ligature "ﬁ" becomes "FI", also while dashes are inserted.
TEST(KavriSDKTokens, AutoformatUpperCasesWithTheFullMapping) {
    auto& sdk = KavriSDK::shared();
    const std::string sharpS = "\xC3\x9F", fi = "\xEF\xAC\x81";
    EXPECT_EQ(sdk.autoformatIdentEntry("a" + sharpS, ""), "ASS") << "a deletion";
    EXPECT_EQ(sdk.autoformatIdentEntry(sharpS, sharpS), "SS") << "fewer than three characters";
    // The dashes go in by the characters as typed; the case changes after.
    EXPECT_EQ(sdk.autoformatIdentEntry("de" + sharpS + fi + "x", "x"), "DESS-FIX");
    EXPECT_EQ(sdk.autoformatIdentEntry("DEV-" + fi + sharpS, sharpS), "DEV-FISS");
}

// Letters, marks (combining marks too) and numbers of every script pass the character check,
// as the platform's alphanumeric set; the pattern still counts code points, so a combining mark
// is one character of the token.
TEST(KavriSDKTokens, FormatCheckTakesLettersMarksAndNumbersOfEveryScript) {
    const std::string acute = "\xCC\x81";                 // U+0301 combining acute accent (Mn)
    const std::string devanagariSignAa = "\xE0\xA4\xBE";  // U+093E, a spacing mark (Mc)
    const std::string arabicIndicOne = "\xD9\xA1";        // U+0661 (Nd)
    const std::string romanOne = "\xE2\x85\xA0";          // U+2160 (Nl)
    const std::string superscriptTwo = "\xC2\xB2";        // U+00B2 (No)
    const std::string euro = "\xE2\x82\xAC";              // U+20AC (Sc)
    const std::string noBreakSpace = "\xC2\xA0";          // U+00A0 (Zs)
    const std::string zeroWidthJoiner = "\xE2\x80\x8D";   // U+200D (Cf)
    const std::vector<std::pair<std::string, bool>> cases{
        {"DEV-A" + acute + "BCD", true},
        {"DEV-" + acute + "ABCD", true},
        {"DEV-A" + acute + "BCDE", false},  // six code points after the dash
        {"DEV-" + devanagariSignAa + "ABCD", true},
        {"DEV-" + arabicIndicOne + arabicIndicOne + "BCD", true},
        {"DEV-" + romanOne + "BCDE", true},
        {"DEV-" + superscriptTwo + "BCDE", true},
        {"DEV-" + euro + "BCDE", false},
        {"DEV-" + noBreakSpace + "BCDE", false},
        {"DEV-" + zeroWidthJoiner + "BCDE", false},
    };
    for (const auto& [token, valid] : cases) {
        EXPECT_EQ(KavriSDK::shared().identHasValidFormat(token), valid) << token;
    }
}

TEST(KavriSDKTokens, NonAsciiTokenSelectsTheEnvironmentOfItsCharacterCount) {
    // Every letter below is one character in two bytes of UTF-8: counted by byte, each token
    // would be one or two characters longer and fall through to production.
    const std::string ae = "\xC3\x84", oe = "\xC3\x96";
    auto& table = KavriNetworkConfiguration::shared();
    const auto mainTst = table.endpoints[1];
    const auto secondTst = table.endpoints[11];
    ASSERT_EQ(mainTst->prefix, "TST");
    ASSERT_EQ(secondTst->prefix, "TST");
    const auto production = table.endpointForToken("");
    struct Case {
        std::string token;
        bool validFormat;
        std::shared_ptr<KavriEndpoint> complete;
        std::shared_ptr<KavriEndpoint> beingEntered;
    };
    const std::vector<Case> cases{
        {"DEV-" + ae + "BCDE", true, table.endpoints[0], table.endpoints[0]},
        {"TST-" + ae + oe + "CDE", true, mainTst, mainTst},
        {"TST-" + ae + "BCDEF-G" + oe, true, secondTst, secondTst},
        {"INT-" + ae + oe + "CDEF-GH", true, table.endpoints[10], table.endpoints[10]},
        // Too short for either form: no format, and production for the definitive lookup.
        {"TST-" + ae + oe, false, production, mainTst},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KavriSDK::shared().identHasValidFormat(c.token), c.validFormat) << c.token;
        EXPECT_EQ(table.endpointForToken(c.token), c.complete) << c.token;
        EXPECT_EQ(table.endpointForTokenBeingEntered(c.token), c.beingEntered) << c.token;
    }
    // The auto-format cuts by character too: the non-Latin letter stays whole.
    EXPECT_EQ(KavriSDK::shared().autoformatIdentEntry("tst" + ae + "bcd", "d"), "TST-" + ae + "BCD");
}

TEST(KavriSDKTokens, StartLineMasksAllButThePrefix) {
    EXPECT_EQ(KavriSDK::maskedToken("DEV-ABCDE"), "DEV******");
    EXPECT_EQ(KavriSDK::maskedToken("DE"), "DE");
    EXPECT_EQ(KavriSDK::maskedToken("DEV-\xC3\x84"), "DEV**");
}

TEST(KavriSDKTokens, IdentResultFromRawValue) {
    EXPECT_EQ(KavriSDK::identResult(1), KavriSDK::IdentResult::CANCELLED);
    EXPECT_EQ(KavriSDK::identResult(3), std::nullopt);
    EXPECT_EQ(KavriSDK::identResult(-1), std::nullopt);
}

class KavriSDKStartTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        provider = std::make_shared<platform::FakeReachabilityFlagsProvider>();
        platform::ReachabilityFlagsProvider::setCurrent(provider);
    }
    void TearDown() override {
        KavriNetwork::reachability() = nullptr;
        platform::ReachabilityFlagsProvider::setCurrent(nullptr);
        ManualClockTest::TearDown();
    }

    struct Outcome {
        int calls = 0;
        std::optional<KavriSDK::IdentResult> result;
        std::string message;
    };
    KavriSDK::Listener recorder(Outcome& outcome) {
        return [&outcome](KavriSDK::IdentResult result, const std::string& message) {
            ++outcome.calls;
            outcome.result = result;
            outcome.message = message;
        };
    }

    std::shared_ptr<platform::FakeReachabilityFlagsProvider> provider;
};

/// Starts that end in an error before any preparation: the host's flags, the token, the message.
struct RefusedStart {
    platform::ReachabilityFlags flags;
    std::string token;
    std::string message;
};
const std::vector<RefusedStart>& refusedStarts() {
    static const std::vector<RefusedStart> starts{
        // The connection is checked before the token's form.
        {0, "not a token", "No internet connection. Please check your connection and try again."},
        {platform::ReachabilityFlag::reachable, "DEV-ABCDE\n",
         "The identification could not be started. Please check your ident code and try again."},
        {platform::ReachabilityFlag::reachable, "DEVABCDE",
         "The identification could not be started. Please check your ident code and try again."},
    };
    return starts;
}

TEST_F(KavriSDKStartTest, NoNetworkOrBadFormatEndsLaterWithAnError) {
    for (const auto& c : refusedStarts()) {
        provider->setFlags(KavriSDK::shared().reachabilityHost, c.flags);
        Outcome outcome;
        KavriSDK::shared().start(c.token, "en", nullptr, recorder(outcome));
        EXPECT_EQ(outcome.calls, 0) << "never from within start";
        runUntilIdle();
        EXPECT_EQ(outcome.calls, 1) << c.token;
        EXPECT_EQ(outcome.result, KavriSDK::IdentResult::ERROR);
        EXPECT_EQ(outcome.message, c.message);
    }
}

// The three console lines word for word: each text ends in a blank and one more blank separates
// it from what follows.
TEST_F(KavriSDKStartTest, ConsoleLinesKeepTheBlankAfterEachText) {
    auto& sdk = KavriSDK::shared();
    provider->refuseName(sdk.reachabilityHost);
    test::StdoutCapture capture;
    Outcome outcome;
    sdk.start("not a token", "en", nullptr, recorder(outcome));
    runUntilIdle();
    sdk.finish(KavriSDK::IdentResult::FINISHED, "Success");
    const std::string out = capture.take();
    EXPECT_NE(out.find("KAVRI SDK started. Token:  not********\n"), std::string::npos) << out;
    EXPECT_NE(out.find("KAVRI SDK started. Network start failed with error:  failedToCreateWith(" +
                       sdk.reachabilityHost + ")\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("KAVRI SDK shutting down ... \n"), std::string::npos) << out;
    EXPECT_NE(out.find("KAVRI SDK finished  FINISHED Success\n"), std::string::npos) << out;
}

// Without the host's view controller there is nothing to show the flow on: after the format
// check the start ends as a failed preparation does, later, on the main queue, with the event
// and the orchestrator's failure text; nothing is kept and the orchestrator is not asked.
TEST_F(KavriSDKStartTest, AStartWithoutAHostViewControllerFailsLaterAndKeepsNothing) {
    auto& sdk = KavriSDK::shared();
    provider->setFlags(sdk.reachabilityHost, platform::ReachabilityFlag::reachable);
    auto router = test::RouterDouble::install();
    test::AnalyticsCapture analytics;
    Outcome outcome;
    std::vector<std::string> eventsAtTheListener;
    sdk.start("DEV-NOCTL", "en", nullptr, [&](KavriSDK::IdentResult result, const std::string& message) {
        eventsAtTheListener = analytics.events();
        recorder(outcome)(result, message);
    });
    EXPECT_EQ(outcome.calls, 0) << "never from within start";
    runUntilIdle();
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.result, KavriSDK::IdentResult::ERROR);
    EXPECT_EQ(outcome.message, KavriIdentOrchestrator::startFailureText());
    EXPECT_EQ(eventsAtTheListener, std::vector<std::string>{"Ident Start Failure"}) << "the event first";
    EXPECT_TRUE(router->begunWith.empty());
    EXPECT_NE(KavriIdentOrchestrator::shared().token(), "DEV-NOCTL") << "the orchestrator was not asked";

    // Nothing kept: a later end tells this listener nothing.
    sdk.finish(KavriSDK::IdentResult::FINISHED, "Success");
    runUntilIdle();
    EXPECT_EQ(outcome.calls, 1);
    test::RouterDouble::uninstall();
}

TEST_F(KavriSDKStartTest, UseConfigChangesNothing) {
    auto& sdk = KavriSDK::shared();
    sdk.resetConfig();
    auto other = std::make_shared<KavriSDKConfig>();
    other->disableFeature(KavriSDKFeature::CONSENT_SCREEN);
    other->setSessionTimeout(1);
    sdk.useConfig(other);
    EXPECT_TRUE(sdk.config().isEnabled(KavriSDKFeature::CONSENT_SCREEN));
    EXPECT_EQ(sdk.config().getSessionTimeout(), 30);
}

// The end of a session hands the memory it freed back to the system, once, on a later turn of
// the main queue (the host hears the result first); a start refused before any session began
// has nothing to give back.
TEST_F(KavriSDKStartTest, SessionEndReturnsFreedMemoryOnALaterTurn) {
    int releases = 0;
    platform::ProcessMemory::setRelease([&releases] { ++releases; });
    auto& sdk = KavriSDK::shared();
    provider->setFlags(sdk.reachabilityHost, 0);
    Outcome refused;
    sdk.start("DEV-ABCDE", "en", nullptr, recorder(refused));
    runUntilIdle();
    EXPECT_EQ(refused.calls, 1);
    EXPECT_EQ(releases, 0);

    sdk.finish(KavriSDK::IdentResult::FINISHED, "done");
    EXPECT_EQ(releases, 0) << "not inside the end itself";
    runUntilIdle();
    EXPECT_EQ(releases, 1);
    platform::ProcessMemory::setRelease(nullptr);
}

// A host may make its own entry object and let it go while its preparation still runs, whether it
// holds the object through a std::shared_ptr or as a plain member of its own object: the
// preparation's end then finds the object gone, touches nothing of it and tells nobody (the
// host's listener may have gone with it).
TEST_F(KavriSDKStartTest, AHostMadeEntryDestroyedBeforeItsPreparationEndsIsLeftAlone) {
    struct Host {
        KavriSDK entry;
    };
    // How the host keeps its entry object: the owner it lets go of, and the object.
    using Kept = std::pair<std::shared_ptr<void>, KavriSDK*>;
    const std::vector<std::pair<std::string, std::function<Kept()>>> keepings{
        {"through a shared_ptr",
         [] {
             auto entry = std::make_shared<KavriSDK>();
             return Kept{entry, entry.get()};
         }},
        {"as a plain member of the host's object",
         [] {
             auto host = std::make_shared<Host>();
             return Kept{host, &host->entry};
         }},
    };
    // The preparation's first call is refused at once: nothing listens on that port.
    const auto infoHost =
        platform::URL::fromString(KavriNetworkConfiguration::shared().endpointForToken("DEV-ABCDE")->api)
            ->host()
            .value_or("");
    platform::NetworkSettings::shared().setConnectTarget(infoHost, {"127.0.0.1", 1});
    int started = 0;
    for (const auto& [name, keep] : keepings) {
        SCOPED_TRACE(name);
        auto [owner, entry] = keep();
        const std::string token = "DEV-GONE" + std::to_string(++started);
        provider->setFlags(entry->reachabilityHost, platform::ReachabilityFlag::reachable);
        LogCapture log;
        Outcome outcome;
        entry->start(token, "en", std::make_shared<platform::ViewController>(), recorder(outcome));
        for (int turn = 0; turn < 10 && KavriIdentOrchestrator::shared().token() != token; ++turn) {
            platform::MainRunLoop::shared().runOnce();
        }
        ASSERT_EQ(KavriIdentOrchestrator::shared().token(), token) << "the preparation runs";
        owner.reset();
        runUntilIdle();
        EXPECT_TRUE(log.contains("Getting Ident Info failed")) << "the preparation ended";
        EXPECT_EQ(outcome.calls, 0);
    }
    platform::NetworkSettings::shared().clearConnectTargets();
}

// The refusals before any preparation report a turn later; an entry object destroyed meanwhile
// tells nobody either. The host name that never resolves makes the checks run within start.
TEST_F(KavriSDKStartTest, AHostMadeEntryDestroyedRightAfterARefusedStartTellsNobody) {
    struct Case {
        std::string what;
        std::string token;
        std::shared_ptr<platform::ViewController> host;
    };
    const Case cases[] = {
        {"a token of the wrong form", "not a token", std::make_shared<platform::ViewController>()},
        {"no host view controller", "DEV-ABCDE", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto entry = std::make_unique<KavriSDK>();
        provider->refuseName(entry->reachabilityHost);
        Outcome outcome;
        entry->start(c.token, "en", c.host, recorder(outcome));
        entry.reset();
        runUntilIdle();
        EXPECT_EQ(outcome.calls, 0);
        KavriNetwork::reachability() = nullptr;
    }
}

/// A flags provider whose every resolution, on its own queue, waits until the test releases it,
/// then finds the flags the test gave.
class HeldResolutionProvider final : public platform::ReachabilityFlagsProvider {
public:
    explicit HeldResolutionProvider(platform::ReachabilityFlags answer) : state_(std::make_shared<State>()) {
        state_->answer = answer;
    }
    ~HeldResolutionProvider() override { release(); }

    std::shared_ptr<platform::ReachabilityTarget> createWithName(const std::string&) override {
        return std::make_shared<Target>(state_, queue_);
    }
    /// True once a resolution waits for the release (a bounded wait).
    bool awaitHeldResolution() {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, std::chrono::seconds(30), [this] { return state_->held > 0; });
    }
    void release() {
        std::lock_guard lock(state_->mutex);
        state_->released = true;
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        platform::ReachabilityFlags answer = 0;
        std::optional<platform::ReachabilityFlags> resolved;
        int held = 0;
        bool released = false;
    };
    class Target final : public platform::ReachabilityTarget {
    public:
        Target(std::shared_ptr<State> state, std::shared_ptr<platform::DispatchQueue> queue)
            : state_(std::move(state)), queue_(std::move(queue)) {}
        std::optional<platform::ReachabilityFlags> flags() override {
            std::lock_guard lock(state_->mutex);
            return state_->resolved;
        }
        void refresh(std::function<void()> done) override {
            queue_->async([state = state_, done = std::move(done)] {
                {
                    std::unique_lock lock(state->mutex);
                    ++state->held;
                    state->changed.notify_all();
                    state->changed.wait_for(lock, std::chrono::seconds(30), [&] { return state->released; });
                    --state->held;
                    state->resolved = state->answer;
                }
                done();
            });
        }
        bool setCallout(Callout) override { return true; }
        bool setQueue(platform::DispatchQueue*) override { return true; }

    private:
        std::shared_ptr<State> state_;
        std::shared_ptr<platform::DispatchQueue> queue_;
    };

    std::shared_ptr<State> state_;
    std::shared_ptr<platform::DispatchQueue> queue_ = std::make_shared<platform::DispatchQueue>("HeldResolution");
};

// The reachability host's name may take long to resolve: start returns at once and the main
// queue goes on turning meanwhile; the checks, in their order, follow the resolution.
TEST_F(KavriSDKStartTest, StartReturnsAndTheMainLoopTurnsWhileTheHostNameResolves) {
    for (const auto& c : refusedStarts()) {
        SCOPED_TRACE(c.token);
        auto held = std::make_shared<HeldResolutionProvider>(c.flags);
        platform::ReachabilityFlagsProvider::setCurrent(held);
        Outcome outcome;
        KavriSDK::shared().start(c.token, "en", nullptr, recorder(outcome));
        ASSERT_TRUE(held->awaitHeldResolution()) << "the name is resolved off the main thread";

        bool turned = false;
        platform::DispatchQueue::main().async([&turned] { turned = true; });
        platform::MainRunLoop::shared().runOnce();
        EXPECT_TRUE(turned);
        EXPECT_EQ(outcome.calls, 0) << "the checks wait for the resolution";

        held->release();
        runUntilIdle();
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.result, KavriSDK::IdentResult::ERROR);
        EXPECT_EQ(outcome.message, c.message);
        KavriNetwork::reachability() = nullptr;
    }
}

}  // namespace
}  // namespace kavri::test
