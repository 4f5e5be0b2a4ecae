#include <cstdlib>
#include <filesystem>
#include <optional>

#include "IntegrationFixture.hpp"
#include "RouterDouble.hpp"
#include "basics/ExtLog.hpp"
#include "basics/KavriNetwork.hpp"
#include "kavri/KavriSDK.hpp"
#include "networking/KavriWebSocketClient.hpp"
#include "platform/network/ReachabilityFlagsProvider.hpp"
#include "platform/ui/ViewController.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/system/KavriDataCenter.hpp"
#include "store/DocumentImageReference.hpp"
#include "store/KavriCachedDataProvider.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri::test {
namespace {

using nlohmann::json;

// Used on /proc/self/task and /proc/self/fd, where the entries are the process's threads and open
// descriptors.
size_t directoryEntryCount(const char* directory) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) ++count;
    return count;
}

/// What a session may leave behind in the process. (The default notification centre's count is
/// not part of it: the analytics glue registers its terminate handler once more at every
/// preparation, by design.)
struct Residue {
    // residue() reads every count fresh. The defaulted == compares whole snapshots, and the
    // operator<< below prints both sides when an EXPECT_EQ fails.
    size_t channelListeners;
    size_t sessionStateObservers;
    size_t services;
    size_t serviceObservers;
    size_t threads;
    size_t openFiles;
    bool operator==(const Residue&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Residue& r) {
    return out << "listeners " << r.channelListeners << ", state observers " << r.sessionStateObservers << ", services "
               << r.services << ", service observers " << r.serviceObservers << ", threads " << r.threads
               << ", open files " << r.openFiles;
}

/// One identification after another in one process, through the entry object and the
/// orchestrator against the reference server, each ending its own way.
class RepeatedSessionsTest : public IntegrationTest {
protected:
    // The variables are overwritten (third argument 1) before the base SetUp, so setup code that
    // reads them sees these domains.
    void SetUp() override {
        ::setenv("KAVRI_MAIN_DOMAIN", mainDomain, 1);
        ::setenv("KAVRI_SECOND_DOMAIN", secondDomain, 1);
        IntegrationTest::SetUp();
        // The SDK's reachability host is marked reachable before the fake is installed as the
        // current provider.
        reachability->setFlags(KavriSDK::shared().reachabilityHost, platform::ReachabilityFlag::reachable);
        platform::ReachabilityFlagsProvider::setCurrent(reachability);
    }
    void TearDown() override {
        // The broker and the channel are stopped before draining, so their callbacks run while the
        // singletons are still configured.
        KavriServiceBroker::shared().shutdown();
        orchestrator.WSClient()->stop();
        runUntilIdle();
        ExtLog::setProvider(nullptr);
        RouterDouble::uninstall();
        orchestrator.resetResources();
        KavriNetwork::reachability() = nullptr;
        platform::ReachabilityFlagsProvider::setCurrent(nullptr);
        IntegrationTest::TearDown();
    }

    /// How a session ends, once the broker has reached `endsIn`.
    struct Road {
        std::string name;
        json replies;
        SessionState endsIn;
        std::function<void(RepeatedSessionsTest&)> end;
        KavriSDK::IdentResult result;
        std::string message;
        std::vector<std::string> requests;  // "COMMAND@STATE", in order
    };

    struct Transcript {
        std::vector<std::string> requests;
        std::vector<int64_t> ids;
    };

    Residue residue() {
        auto& broker = KavriServiceBroker::shared();
        Residue r{};
        // The dynamic_cast to a reference throws std::bad_cast if the orchestrator's client is not
        // a KavriWebSocketClient.
        r.channelListeners = dynamic_cast<KavriWebSocketClient&>(*orchestrator.WSClient()).listenerCount();
        r.sessionStateObservers = broker.observers().size();
        const auto services = broker.registeredServices();
        r.services = services.size();
        // Observers are summed over every registered service, so a leak in any one service changes
        // the total.
        for (const auto& service : services) r.serviceObservers += service->observers().size();
        r.threads = directoryEntryCount("/proc/self/task");
        r.openFiles = directoryEntryCount("/proc/self/fd");
        return r;
    }

    /// The residue once it has stopped changing for a while (the session's connection and its
    /// threads wind down on their own).
    Residue settledResidue() {
        Residue previous = residue();
        int unchanged = 0;
        pumpUntil([&] {
            const Residue now = residue();
            // Any change resets the counter. The snapshot settles after 200 identical polls in a
            // row, or the last one is returned when pumpUntil times out.
            unchanged = now == previous ? unchanged + 1 : 0;
            previous = now;
            return unchanged >= 200;
        });
        return previous;
    }

    /// Moves the manual clock on in small steps until `predicate` holds (the session's own delays:
    /// the abort's wait for its message, the finish report).
    bool advanceUntil(const std::function<bool()>& predicate) {
        return pumpUntil([&] {
            // The predicate is checked before each 100 ms step and again after it, so the clock
            // never moves past the point where it first holds.
            if (predicate()) return true;
            platform::MainRunLoop::shared().advance(platform::milliseconds(100));
            return predicate();
        });
    }

    static std::shared_ptr<DocumentImageReference> documentPicture() {
        // An empty picture with null data and zero size; the checks only test whether a slot is
        // cleared.
        return std::make_shared<DocumentImageReference>(nullptr, nullptr, 0, 0);
    }

    /// Makes the process's last sent picture one that only the store holds.
    static std::weak_ptr<LastSendingImage> keepLastSentPicture() {
        // Once this returns, the store holds the only strong reference, so the weak pointer
        // expires exactly when the store lets go.
        auto record = std::make_shared<LastSendingImage>(nullptr, nullptr, nullptr);
        KavriCachedDataProvider::shared().setLastSendingImage(record);
        return record;
    }

    Transcript run(const Road& road) {
        SCOPED_TRACE(road.name);
        json scenario{{"replies", road.replies},
                      {"customizations", {{"public.kavri.platform.showFinishScreen", false}}}};
        server->setScenario(scenario);
        // Clearing the transcript makes the entries read at the end belong to this session only.
        server->clearTranscript();
        router = RouterDouble::install();
        auto& dataCenter = *orchestrator.dataCenter();

        int calls = 0;
        std::optional<std::pair<KavriSDK::IdentResult, std::string>> outcome;
        KavriSDK::shared().start(token, "en", std::make_shared<platform::ViewController>(),
                                 [&](KavriSDK::IdentResult result, const std::string& message) {
                                     ++calls;
                                     outcome.emplace(result, message);
                                 });
        // Waits up to 60 s for the router double to be told to begin a flow.
        EXPECT_TRUE(pumpUntil([&] { return !router->begunWith.empty(); }, std::chrono::seconds(60)));

        // An earlier session's document picture never reaches this one.
        auto& segmentation = *orchestrator.segmentationService();
        dataCenter.setDocumentImage(SessionState::FRONT_OCR, documentPicture());
        segmentation.setDocumentImage(SessionState::BACK_SEGMENTATION, documentPicture());
        auto lastSent = keepLastSentPicture();
        // startProcess must clear all three seeded pictures: the data center's, the segmentation
        // service's and the store's last sent one.
        orchestrator.startProcess();
        EXPECT_EQ(dataCenter.documentImage(SessionState::FRONT_OCR), nullptr) << "kept into a new start";
        EXPECT_EQ(segmentation.documentImage(SessionState::BACK_SEGMENTATION), nullptr) << "side kept into a new start";
        EXPECT_TRUE(lastSent.expired()) << "last sent picture kept into a new start";

        // The wait also ends once the SDK callback has run, so a session that ends on its own does
        // not hold it for the full minute.
        EXPECT_TRUE(pumpUntil([&] { return KavriServiceBroker::shared().lastState() == road.endsIn || calls > 0; },
                              std::chrono::seconds(60)));
        // This session's picture does not outlive it, whichever way it ends.
        dataCenter.setDocumentImage(SessionState::FRONT_OCR, documentPicture());
        segmentation.setDocumentImage(SessionState::FRONT_SEGMENTATION, documentPicture());
        lastSent = keepLastSentPicture();
        // Roads without an ending rely on the session closing by itself.
        if (road.end) road.end(*this);
        // The manual clock is advanced because the session's closing delays run on it.
        EXPECT_TRUE(advanceUntil([&] { return calls > 0; }));
        runUntilIdle();

        // Exactly one callback and one finished flow are expected, whichever ending path fires.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(router->finished.size(), 1u) << "the flow ends once";
        if (outcome) {
            EXPECT_EQ(outcome->first, road.result);
            EXPECT_EQ(outcome->second, road.message);
        }
        EXPECT_EQ(dataCenter.documentImage(SessionState::FRONT_OCR), nullptr) << "kept after the end";
        EXPECT_EQ(segmentation.documentImage(SessionState::FRONT_SEGMENTATION), nullptr) << "side kept after the end";
        EXPECT_TRUE(lastSent.expired()) << "last sent picture kept after the end";

        // The last request (an abort) can still be on its way to the server when the flow ends.
        pumpUntil([&] { return entries("ws").size() >= road.requests.size(); }, std::chrono::seconds(5));
        Transcript transcript;
        for (const auto& entry : entries("ws")) {
            const auto& request = entry["request"];
            // Missing fields appear as "?" and id -1, so a malformed entry shows up in the
            // comparison instead of throwing.
            transcript.requests.push_back(request.value("command", "?") + "@" + request.value("state", "?"));
            transcript.ids.push_back(request.value("id", int64_t{-1}));
        }
        EXPECT_EQ(transcript.requests, road.requests) << "every request once";
        return transcript;
    }

    static std::string text(KavriTextService::Keys key) { return KavriTextService::shared().text(key); }

public:
    static constexpr const char* token = "DEV-ABCDE";
    KavriIdentOrchestrator& orchestrator = KavriIdentOrchestrator::shared();
    std::shared_ptr<RouterDouble> router;
    std::shared_ptr<platform::FakeReachabilityFlagsProvider> reachability =
        std::make_shared<platform::FakeReachabilityFlagsProvider>();
};

TEST_F(RepeatedSessionsTest, EverySessionBehavesLikeTheFirstWhicheverWayTheOthersEnded) {
    using Keys = KavriTextService::Keys;
    // The instruction state is one whose repeated reply makes the client resend: a reply
    // dispatched twice shows as a second START.
    const json toInstruction{{"START", {{"next_state", "SHOW_FRONT_OCR_INSTRUCTION"}}}};
    const Road finished{"finished",     {{"START", {{"next_state", "FINISHED"}}}}, SessionState::FINISHED,
                        nullptr,        KavriSDK::IdentResult::FINISHED,           "",
                        {"START@START"}};
    const Road upgradeNeeded{"upgrade needed",
                             {{"START", {{"next_state", "FRONT_SEGMENTATION"}, {"version", "3.0.0"}}}},
                             SessionState::FRONT_SEGMENTATION,
                             nullptr,
                             KavriSDK::IdentResult::ERROR,
                             "",
                             {"START@START"}};
    const Road aborted{"aborted by the user",
                       toInstruction,
                       SessionState::SHOW_FRONT_OCR_INSTRUCTION,
                       [](RepeatedSessionsTest& test) { test.orchestrator.abortProcess(std::nullopt, false); },
                       KavriSDK::IdentResult::CANCELLED,
                       "",
                       {"START@START", "ABORT@NONE"}};
    const Road failed{"failed",
                      {{"START", {{"next_state", "PROCESS_FAILED"}}}},
                      SessionState::PROCESS_FAILED,
                      // The failure screen's button.
                      [](RepeatedSessionsTest& test) { test.orchestrator.finalizeFinish(false); },
                      KavriSDK::IdentResult::ERROR,
                      KavriIdentOrchestrator::startFailureText(),
                      {"START@START"}};
    const Road shutDown{
        "shut down by the host's flow",
        toInstruction,
        SessionState::SHOW_FRONT_OCR_INSTRUCTION,
        [](RepeatedSessionsTest& test) { test.router->finishFlow(KavriSDK::IdentResult::ERROR, "closed"); },
        KavriSDK::IdentResult::ERROR,
        "closed",
        {"START@START"}};

    // The server texts are known once the first preparation has imported them.
    auto withText = [](Road road, Keys key) {
        // The roads are built with an empty message, and withText fills in the server text at call
        // time.
        road.message = text(key);
        return road;
    };

    const auto first = run(withText(finished, Keys::kavri_platform_ident_result_ident_successfully));
    const Residue afterFirst = settledResidue();
    EXPECT_EQ(afterFirst.channelListeners, 0u);
    // Twenty-two registered services and no channel listeners form the baseline every later
    // session is held to.
    EXPECT_EQ(afterFirst.services, 22u);

    for (const Road& road : {withText(upgradeNeeded, Keys::kavri_platform_ident_result_upgrade_needed),
                             withText(aborted, Keys::kavri_platform_ident_result_ident_cancelled), failed, shutDown}) {
        run(road);
        Residue now = residue();
        // Threads and connections of the session wind down on their own: bounded wait.
        pumpUntil([&] { return (now = residue()) == afterFirst; });
        EXPECT_EQ(now, afterFirst) << "after the road " << road.name;
    }

    const auto last = run(withText(finished, Keys::kavri_platform_ident_result_ident_successfully));
    // Equal ids show that request numbering starts over for each session instead of carrying on
    // from earlier ones.
    EXPECT_EQ(last.requests, first.requests);
    EXPECT_EQ(last.ids, first.ids);
    Residue now = residue();
    pumpUntil([&] { return (now = residue()) == afterFirst; });
    EXPECT_EQ(now, afterFirst) << "after the last session";
}

}  // namespace
}  // namespace kavri::test
