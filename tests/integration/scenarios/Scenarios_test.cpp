#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HostRun.hpp"
#include "IntegrationFixture.hpp"
#include "ReferenceServer.hpp"
#include "RequestCheck.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "screens/ident_view/KavriOverlayMultiPresenter.hpp"
#include "services/KavriServiceBroker.hpp"

namespace kavri::test {
namespace {

using nlohmann::json;

// The example host's clock runs this much faster than real time; the server scales its
// scenario durations to match. A scenario whose steps race the camera (the reading step gives
// the tracker 5 s of the framework's clock to find the document in live frames) names a slower
// scale under "host": "time_scale".
constexpr double defaultTimeScale = 20;

// The sanitizer builds track several times slower, so a scenario that races the camera gets its
// real-time share back there: its scale is divided by this much (never below real time).
#if defined(__SANITIZE_ADDRESS__)
constexpr double trackingSlowdown = 4;
#elif defined(__SANITIZE_THREAD__)
constexpr double trackingSlowdown = 8;
#else
constexpr double trackingSlowdown = 1;
#endif

std::vector<std::string> valuesAfter(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> values;
    for (const auto& line : lines) {
        if (line.starts_with(prefix)) values.push_back(line.substr(prefix.size()));
    }
    return values;
}

// A scenario and whether the server agrees to per-message deflate. The server always refuses a
// message that comes in more than one frame. A variant names one of the scenario's
// "capture_variants": the same road in another capture mode, with another choice of the user or
// with other answers of the server (see withVariant).
struct ScenarioRun {
    ScenarioRun(std::string name, bool compression, std::string variant = {})
        : name(std::move(name)), compression(compression), variant(std::move(variant)) {}
    std::string name;
    bool compression = true;
    std::string variant;
};

std::string scenarioPath(const std::string& name) {
    return std::string(KAVRI_SCENARIO_DIR) + "/" + name + ".json";
}

json loadScenario(const std::string& name) {
    std::ifstream file(scenarioPath(name));
    return json::parse(file, nullptr, false);
}

// The scenario as its variant plays it: the variant's "customizations" over the scenario's (the
// server's configuration, such as who takes the document picture), its "host" options over the
// scripted user's, its "replies" over the scenario's reply by reply (a reply's fields over the
// scenario's, such as the state it moves to or how long it is held back), its "reply_delay_ms"
// (reply key -> ms) holding those replies back as a server that takes its time, and its
// "host_lines", "absent_host_lines", "presenter_rows", "session_states" and "requests" in place of
// the scenario's. What the variant does not name stays as the scenario has it. Null without such a
// variant.
json withVariant(json scenario, const std::string& variant) {
    if (variant.empty()) return scenario;
    const json changes = scenario.value("capture_variants", json::object()).value(variant, json());
    if (!changes.is_object()) return nullptr;
    scenario["customizations"].update(changes.value("customizations", json::object()));
    scenario["host"].update(changes.value("host", json::object()));
    const auto changeReplies = [&](const json& entries,
                                   const std::function<void(json & reply, const json& change)>& apply) {
        for (const auto& [key, change] : entries.items()) {
            json& reply = scenario["replies"][key];
            if (reply.is_array()) {
                for (auto& each : reply) apply(each, change);
            } else {
                apply(reply, change);
            }
        }
    };
    changeReplies(changes.value("replies", json::object()), [](json& reply, const json& change) {
        if (reply.is_object() && change.is_object()) {
            reply.update(change);
        } else {
            reply = change;
        }
    });
    changeReplies(changes.value("reply_delay_ms", json::object()),
                  [](json& reply, const json& delay) { reply["delay_ms"] = delay; });
    for (const char* expectation :
         {"host_lines", "absent_host_lines", "presenter_rows", "session_states", "requests"}) {
        if (changes.contains(expectation)) scenario["host"]["expect"][expectation] = changes[expectation];
    }
    return scenario;
}

// With KAVRI_SCENARIO_TRANSCRIPTS naming a folder, every scenario run leaves what the server saw
// there as JSON lines, so that two builds' runs can be compared (scripts/compare-transcripts).
void writeTranscript(const ScenarioRun& which, const std::vector<json>& transcript) {
    const char* folder = std::getenv("KAVRI_SCENARIO_TRANSCRIPTS");
    if (!folder || !*folder) return;
    std::filesystem::create_directories(folder);
    std::ofstream file(std::filesystem::path(folder) /
                       (which.name + (which.variant.empty() ? "" : "-" + which.variant) +
                        (which.compression ? "" : "-uncompressed") + ".jsonl"));
    for (const auto& entry : transcript) file << entry.dump() << "\n";
}

using ScenarioOutcome = ServedHostRun;

// Plays one scenario: a reference server serving it and the example host run against it.
ScenarioOutcome playScenario(const ScenarioRun& which, const json& scenario, long memoryLimitMb) {
    const bool racesTheCamera = scenario["host"].contains("time_scale");
    const double timeScale = racesTheCamera
                                 ? std::max(1.0, scenario["host"]["time_scale"].get<double>() / trackingSlowdown)
                                 : defaultTimeScale;
    // Slowed down that much, a whole identification with its waits for the user takes longer than
    // a minute of real time: such a run gets two.
    const int timeoutSeconds = racesTheCamera && trackingSlowdown > 1 ? 120 : 60;
    const std::string runName = which.name + (which.variant.empty() ? "" : "-" + which.variant);
    const auto temporary = [&](const std::string& kind, const std::string& extension) {
        return (std::filesystem::temp_directory_path() /
                ("kavri-scenario-" + kind + "-" + std::to_string(::getpid()) + "-" + runName + extension))
            .string();
    };
    const std::string caFile = temporary("ca", ".pem");
    // The host reads its options from the scenario file: a variant is handed over in a file of its own.
    std::string hostScenario = scenarioPath(which.name);
    if (!which.variant.empty()) {
        hostScenario = temporary("variant", ".json");
        std::ofstream(hostScenario) << scenario.dump();
    }
    ScenarioOutcome outcome = runHostOnScenario(scenario, hostScenario, caFile, timeScale, timeoutSeconds, {},
                                                memoryLimitMb, [&which](reference::ReferenceServer::Options& options) {
                                                    options.acceptCompression = which.compression;
                                                    options.refuseFragmentedMessages = true;
                                                });
    std::filesystem::remove(caFile);
    if (!which.variant.empty()) std::filesystem::remove(hostScenario);
    writeTranscript(which, outcome.transcript);
    return outcome;
}

// Where a baseline run is measured, the host is stopped above this much (MB): it only guards the
// machine against a baseline gone wrong.
constexpr long baselineMemoryGuardMb = 2048;

class ScenarioTest : public ::testing::TestWithParam<ScenarioRun> {};

TEST_P(ScenarioTest, HostRunsTheScenarioToItsExpectedEnd) {
    const std::string name = GetParam().name;
    const json scenario = withVariant(loadScenario(name), GetParam().variant);
    ASSERT_TRUE(scenario.is_object()) << name << " " << GetParam().variant;
    const json expect = scenario["host"]["expect"];

    // A scenario that bounds what it may cost over a "baseline" scenario (the same road without
    // the hostile part) runs that baseline first, in the same way, and compares the two runs: the
    // host's own footprint differs too much between builds (several hundred megabytes with the
    // address sanitizer) for an absolute limit.
    std::optional<HostRun> baseline;
    if (expect.contains("baseline")) {
        const std::string baselineName = expect["baseline"].get<std::string>();
        const json baselineScenario = loadScenario(baselineName);
        ASSERT_TRUE(baselineScenario.is_object()) << baselineName;
        baseline = playScenario({baselineName, GetParam().compression}, baselineScenario, baselineMemoryGuardMb).host;
        ASSERT_EQ(baseline->exitStatus, 0) << "no result in the baseline " << baselineName;
    }
    const long memoryRiseLimitMb = expect.value("peak_memory_rise_mb", 0L);
    const long memoryLimitMb =
        baseline && memoryRiseLimitMb > 0 ? baseline->peakMemoryKb / 1024 + memoryRiseLimitMb : 0;
    const ScenarioOutcome outcome = playScenario(GetParam(), scenario, memoryLimitMb);
    const HostRun& run = outcome.host;

    std::string transcriptOfHost;
    for (const auto& line : run.lines) transcriptOfHost += line + "\n";
    SCOPED_TRACE(transcriptOfHost);
    if (baseline) {
        std::printf("peak memory of the host: %ld MB, %ld MB in the baseline; %.1f s, %.1f s in the baseline\n",
                    run.peakMemoryKb / 1024, baseline->peakMemoryKb / 1024, run.seconds, baseline->seconds);
        if (memoryRiseLimitMb > 0) {
            EXPECT_LT(run.peakMemoryKb / 1024, memoryLimitMb) << "peak memory of the host over the baseline's, MB";
        }
        // A main queue held up by what the server sent shows as a session that takes longer than
        // the same road without it.
        if (expect.contains("seconds_over_baseline")) {
            EXPECT_LT(run.seconds - baseline->seconds, expect["seconds_over_baseline"].get<double>())
                << "real time of the host over the baseline's, s";
        }
    }
    ASSERT_EQ(run.exitStatus, 0) << "no result";

    const auto results = valuesAfter(run.lines, "result ");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].substr(0, results[0].find(' ')), std::to_string(expect["result"].get<int>()));
    EXPECT_EQ(valuesAfter(run.lines, "session "), expect["session_states"].get<std::vector<std::string>>());
    // Progress lines of the host (screens shown, the user's taps) that must come in this order,
    // others between them.
    auto line = run.lines.begin();
    for (const auto& wanted : expect.value("host_lines", std::vector<std::string>{})) {
        line = std::find(line, run.lines.end(), wanted);
        ASSERT_NE(line, run.lines.end()) << "no \"" << wanted << "\" in its place";
        ++line;
    }
    for (const auto& unwanted : expect.value("absent_host_lines", std::vector<std::string>{})) {
        EXPECT_EQ(std::find(run.lines.begin(), run.lines.end(), unwanted), run.lines.end()) << unwanted;
    }
    // The host checks every tracked frame against the hole of the card on screen: the document the
    // user holds up lies inside it on every screen of every road.
    for (const auto& checked : run.lines) {
        EXPECT_FALSE(checked.starts_with("tracked corners outside the card's hole")) << checked;
    }
    // The rows of the presenter's table that the identification screen switched to, in any order.
    const auto shownRows = valuesAfter(run.lines, "presenter ");
    for (const auto& row : expect.value("presenter_rows", std::vector<std::string>{})) {
        EXPECT_NE(std::find(shownRows.begin(), shownRows.end(), row), shownRows.end())
            << "the presenter never showed the row " << row;
    }

    const auto& transcript = outcome.transcript;
    std::vector<json> sent;
    for (const auto& entry : transcript) {
        if (entry.value("kind", "") == "ws") sent.push_back(entry["request"]);
    }
    std::string sentList;
    for (const auto& request : sent) sentList += describeRequest(request) + " ";
    SCOPED_TRACE("sent: " + sentList);
    const RequestCheck requests = checkRequests(expect["requests"], sent, run.lines);
    for (const auto& fault : requests.faults) ADD_FAILURE() << fault;
    // On a loaded machine the tracker may find the document only after the reading step's own
    // time: the step gives up and the server sends it back into the step.
    std::map<std::string, int> giveUps;
    for (const auto& state : requests.giveUps) ++giveUps[state];
    for (const auto& [state, count] : giveUps) {
        std::printf("%s: the reading step in %s gave up %s (no picture in its time) and ran again\n",
                    ::testing::UnitTest::GetInstance()->current_test_info()->name(), state.c_str(),
                    count == 1 ? "once" : (std::to_string(count) + " times").c_str());
    }
    for (const auto& kind : expect.value("transcript_kinds", std::vector<std::string>{})) {
        EXPECT_TRUE(std::any_of(transcript.begin(), transcript.end(),
                                [&](const json& entry) { return entry.value("kind", "") == kind; }))
            << "no " << kind << " in the transcript";
    }
    // REST calls the run must have made, as "METHOD /path".
    for (const auto& call : expect.value("http_requests", std::vector<std::string>{})) {
        EXPECT_TRUE(std::any_of(transcript.begin(), transcript.end(),
                                [&](const json& entry) {
                                    return entry.value("kind", "") == "http" &&
                                           entry.value("method", "") + " " + entry.value("target", "") == call;
                                }))
            << "no " << call << " in the transcript";
    }
}

std::vector<ScenarioRun> scenarioRuns() {
    std::vector<ScenarioRun> runs;
    for (const char* name :
         {"identity_card", "passport_manual_classification", "feedback_and_confirmation", "document_component",
          "face_vendor_liveness", "process_failed", "user_abort", "upgrade_needed", "drop_during_reading",
          "drop_during_security", "refused_connections", "refused_first_connection", "face_selfie_by_user",
          "facetec_retry_then_success", "facetec_cancel_2", "facetec_cancel_5", "facetec_cancel_8",
          "facetec_closed_before_scan", "full_identification"}) {
        runs.push_back({name, true});
    }
    // The server closes normally (status 1000) in place of the START reply.
    runs.push_back({"closed_before_start_reply", true});
    // A server that drops the channel right after every reconnect, some and many times in a row.
    for (const char* name : {"repeated_drops_5", "repeated_drops_80"}) runs.push_back({name, true});
    // The flow's screens before and around the steps: consent and intro on or off, with or without
    // the host's navigation controller, and the ways of closing the identification.
    for (const char* name : {"consent_and_intro", "straight_to_identification", "abort_at_intro", "abort_with_reason",
                             "session_timeout"}) {
        runs.push_back({name, true});
    }
    // The server's messages on the session's road: the steps stopped for a message go on after it.
    for (const char* name :
         {"messages_at_reading", "messages_at_face", "messages_at_finish_component", "confirmation_rejected"}) {
        runs.push_back({name, true});
    }
    // The document road through its capture screens, with the user taking the picture (shutter,
    // preview card, display-only reading) and with the camera frames taken on their own (the
    // reading screen's tracking card following the document).
    for (const char* name : {"identity_card", "passport_manual_classification", "messages_at_reading"}) {
        for (const char* variant : {"manual_capture", "automatic_capture"}) runs.push_back({name, true, variant});
    }
    // The manual classification with a type the user finds only by opening its collapsed group.
    runs.push_back({"passport_manual_classification", true, "licence_in_collapsed_group"});
    // The selfie the user takes, verified with no comparison after it: its success screen.
    runs.push_back({"face_selfie_by_user", true, "verified_without_comparison"});
    // Hostile servers: a small compressed frame that inflates to a message costly to decode.
    for (const char* name : {"hostile_nested_lists", "hostile_nested_lists_flood"}) runs.push_back({name, true});
    // Without compression for the runs that send every kind of image request, and a reconnect.
    for (const char* name : {"full_identification", "passport_manual_classification", "drop_during_reading"}) {
        runs.push_back({name, false});
    }
    return runs;
}

// A run's expected length, for sharing the runs out: a scenario that races the camera plays in
// real time under the sanitizers, about 20 s and the time the server holds its replies back; the
// others take a few seconds. A scenario may name its length instead ("host": "expected_seconds"),
// such as a run that opens the channel dozens of times.
double expectedSeconds(const ScenarioRun& run) {
    const json scenario = withVariant(loadScenario(run.name), run.variant);
    if (scenario.is_object() && scenario["host"].contains("expected_seconds"))
        return scenario["host"]["expected_seconds"].get<double>();
    if (!scenario.is_object() || !scenario["host"].contains("time_scale")) return 3;
    double seconds = 20;
    const json replies = scenario.value("replies", json::object());
    for (const auto& [key, reply] : replies.items()) {
        const json answers = reply.is_array() ? reply : json::array({reply});
        for (const auto& each : answers) {
            if (each.is_object()) seconds += each.value("answer_after_ms", 0.0) / 1000;
        }
    }
    return seconds;
}

// Share `index` (from 1) of `count` of the runs: the runs dealt out longest first, each to the
// share with the least expected time so far, so that the shares' programs started side by side end
// at about the same time.
std::vector<ScenarioRun> shareOf(const std::vector<ScenarioRun>& runs, int index, int count) {
    std::vector<std::pair<double, size_t>> byLength;
    for (size_t i = 0; i < runs.size(); ++i) byLength.emplace_back(expectedSeconds(runs[i]), i);
    std::stable_sort(byLength.begin(), byLength.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<double> load(static_cast<size_t>(count), 0);
    std::vector<bool> mine(runs.size(), false);
    for (const auto& [seconds, i] : byLength) {
        const auto least = static_cast<size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        load[least] += seconds;
        mine[i] = least == static_cast<size_t>(index - 1);
    }
    std::vector<ScenarioRun> share;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (mine[i]) share.push_back(runs[i]);
    }
    return share;
}

// With KAVRI_TEST_SHARD=I/N (1 <= I <= N) in the environment, share I of N of the runs (the
// sanitizer stage runs the program as N tests side by side); without it, every run.
std::vector<ScenarioRun> runsOfThisShard() {
    const char* shard = std::getenv("KAVRI_TEST_SHARD");
    int index = 0;
    int count = 0;
    if (!shard || std::sscanf(shard, "%d/%d", &index, &count) != 2 || count < 1 || index < 1 || index > count) {
        return scenarioRuns();
    }
    return shareOf(scenarioRuns(), index, count);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioTest, ::testing::ValuesIn(runsOfThisShard()),
                         [](const ::testing::TestParamInfo<ScenarioRun>& info) {
                             return info.param.name + (info.param.compression ? "" : "_without_compression") +
                                    (info.param.variant.empty() ? "" : "_" + info.param.variant);
                         });

// A run left out of every share would go unplayed in the sanitizer stage without a failure.
TEST(ScenarioShards, EveryRunIsInExactlyOneShare) {
    const auto runs = scenarioRuns();
    const auto key = [](const ScenarioRun& run) {
        return run.name + "/" + run.variant + (run.compression ? "" : "/uncompressed");
    };
    std::multiset<std::string> all;
    for (const auto& run : runs) all.insert(key(run));
    for (int count = 1; count <= 3; ++count) {
        std::multiset<std::string> dealt;
        for (int index = 1; index <= count; ++index) {
            const auto share = shareOf(runs, index, count);
            EXPECT_FALSE(share.empty()) << index << " of " << count;
            for (const auto& run : share) dealt.insert(key(run));
        }
        EXPECT_EQ(dealt, all) << count << " shares";
    }
}

// Every row of the presenter's table as the host's progress names it ("FRONT_OCR RUNNING"), read
// from the registration of a presenter made for the purpose.
std::set<std::string> presenterRows() {
    auto broker = KavriServiceBroker::make(KavriNotificationCenter::shared());
    KavriOverlayMultiPresenter::Environment environment;
    environment.broker = broker.get();
    environment.livenessTurningFaceWaitingTime = 3000;
    environment.messageOverlay = std::make_shared<KavriMessageOverlay>([] { return SessionState::NONE; });
    environment.confirmationMessageOverlay = std::make_shared<KavriConfirmationMessageOverlay>([] {});
    const auto presenter = KavriOverlayMultiPresenter::make(std::move(environment));
    std::set<std::string> rows;
    for (const auto& [sessionState, row] : presenter->table()) {
        for (const auto& [serviceState, entry] : row)
            rows.insert(std::string(rawValue(sessionState)) + " " + std::string(rawValue(serviceState)));
    }
    presenter->shutdown();
    return rows;
}

// The rows the scenario runs declare ("presenter_rows") are asserted by each run; together they
// must reach the whole table, so that no screen of the identification goes unseen.
TEST(ScenarioRows, TheRunsTogetherShowEveryRowOfThePresentersTable) {
    const auto table = presenterRows();
    ASSERT_FALSE(table.empty());
    std::set<std::string> declared;
    for (const auto& run : scenarioRuns()) {
        const json scenario = withVariant(loadScenario(run.name), run.variant);
        ASSERT_TRUE(scenario.is_object()) << run.name << " " << run.variant;
        for (const auto& row : scenario["host"]["expect"].value("presenter_rows", std::vector<std::string>{})) {
            EXPECT_TRUE(table.count(row))
                << run.name << " " << run.variant << " declares " << row << ", which is no row of the table";
            declared.insert(row);
        }
    }
    std::string unshown;
    for (const auto& row : table) {
        if (!declared.count(row)) unshown += "\n  " + row;
    }
    EXPECT_TRUE(unshown.empty()) << "rows that no scenario run shows:" << unshown;
}

}  // namespace
}  // namespace kavri::test
