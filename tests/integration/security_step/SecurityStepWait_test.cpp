// The security-feature step of a whole identity-card session, with the example host's scripted
// user and the reference server: the user turns the card to its back at the step's first tracked
// frame and keeps it so past the step's countdown, then brings the front back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "HostRun.hpp"
#include "IntegrationFixture.hpp"
#include "ReferenceServer.hpp"
#include "TempDirectory.hpp"

namespace kavri::test {
namespace {

using nlohmann::json;

// The sides the server read in the security step's pictures, in the order they came ("none" for
// a picture that shows neither side clearly).
std::vector<std::string> sidesOfTheStepsPictures(const std::vector<json>& transcript) {
    std::vector<json> stepIds;
    for (const auto& entry : transcript) {
        const json request = entry.value("request", json::object());
        if (entry.value("kind", "") == "ws" && request.value("command", "") == "SECURITY_FEATURE")
            stepIds.push_back(request.value("id", json()));
    }
    std::vector<std::string> sides;
    for (const auto& entry : transcript) {
        if (entry.value("kind", "") != "card_side") continue;
        if (std::find(stepIds.begin(), stepIds.end(), entry.value("id", json())) == stepIds.end()) continue;
        sides.push_back(entry["side"].is_string() ? entry["side"].get<std::string>() : "none");
    }
    return sides;
}

// The step's countdown is short, and the user keeps the back up two seconds past it. A server that
// answered each picture of the back at once sent the client back into the step again and again
// until the countdown ran out, and then left it waiting for a verdict that no picture could bring,
// until its watchdog restarted the channel a minute later. The back's pictures now get one answer
// once the client has stopped sending, the step starts again, and the front brought back passes
// it at once.
TEST(SecurityStepWait, TheFrontBroughtBackAfterTheCountdownPassesTheStepSoonWithoutAReconnect) {
    std::ifstream file(std::string(KAVRI_SCENARIO_DIR) + "/identity_card.json");
    json scenario = json::parse(file, nullptr, false);
    ASSERT_TRUE(scenario.is_object());
    // The identity card's road, cut short: no consent, intro or finish screen, and from the front's
    // tracking confirmation straight to the security step, which ends the session when it passes.
    scenario["customizations"]["public.kavri.platform.consentScreen"] = false;
    scenario["customizations"]["public.kavri.platform.showFinishScreen"] = false;
    scenario["intro_screen"] = json::array();
    scenario["replies"]["TRACKING_CONFIRMATION@FRONT_TRACKING_CONFIRMATION"]["next_state"] =
        "SHOW_FRONT_SECURITY_INSTRUCTION";
    scenario["replies"]["SECURITY_FEATURE@FRONT_SECURITY_FEATURE"]["next_state"] = "FINISHED";
    constexpr int countdownSeconds = 2;
    constexpr double backUpSeconds = countdownSeconds + 2;
    scenario["replies"]["SHOW_INSTRUCTION@SHOW_FRONT_SECURITY_INSTRUCTION"]["data"]["FIELD_TIMEOUT"] = countdownSeconds;
    scenario["host"]["security_back_seconds"] = backUpSeconds;
    // The framework's clock at a quarter of real time, the user thinking as much quicker: the
    // tracker's work then takes little of that clock, and the step's next picture (50 ms of it on)
    // comes from a frame that shows the flip's second half, the back. At real time a loaded
    // machine tracks the flip's first frame, still the front, late enough for it to go out.
    constexpr double timeScale = 0.25;
    scenario["host"]["think_seconds"] = timeScale;
    // A run takes about 25 s; a client left waiting for its watchdog would take minutes.
    constexpr int timeoutSeconds = 60;

    // A run in which the front did not show in the step's first picture, or two pictures of the
    // front reached the server anyway (the step passes before the back shows), proves nothing: it
    // is played again.
    constexpr int attempts = 3;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        TempDirectory work;
        const ServedHostRun run = runHostOnScenario(scenario, work.write("scenario.json", scenario.dump()).string(),
                                                    (work.path() / "ca.pem").string(), timeScale, timeoutSeconds);
        std::string progress;
        for (size_t i = 0; i < run.host.lines.size(); ++i) {
            char at[16];
            std::snprintf(at, sizeof at, "%7.2f ", run.host.lineSeconds[i]);
            progress += at + run.host.lines[i] + "\n";
        }
        SCOPED_TRACE(progress);
        const auto sides = sidesOfTheStepsPictures(run.transcript);
        std::string sideList;
        for (const auto& side : sides) sideList += side + " ";
        SCOPED_TRACE("sides the server read in the step's pictures: " + sideList);

        // What the run is made for: the front's picture first, the flip's in the next. A server
        // that reads no sides records none: the run's outcome alone speaks then.
        std::string missed;
        if (!sides.empty() && sides[0] != "front") {
            missed = "the step's first picture did not show the front";
        } else if (sides.size() >= 2 && sides[1] == "front") {
            missed = "two pictures of the front reached the server before the flip showed";
        }
        if (!missed.empty()) {
            std::printf("attempt %d: %s\n", attempt, missed.c_str());
            ASSERT_LT(attempt, attempts) << missed << ", in every attempt";
            continue;
        }

        ASSERT_EQ(run.host.exitStatus, 0) << "no result within " << timeoutSeconds << " s";
        EXPECT_NE(std::find(run.host.lines.begin(), run.host.lines.end(), "result 0 | Success"), run.host.lines.end());
        for (const auto& entry : run.transcript) {
            EXPECT_NE(entry.value("request", json::object()).value("command", ""), "RECONNECT")
                << "the channel was restarted";
        }

        // The slip's lines, after the step started: the flip to the back, the front's return.
        const auto& lines = run.host.lines;
        const auto find = [&](std::vector<std::string>::const_iterator from, const std::string& line) {
            return std::find(from, lines.end(), line);
        };
        const auto stepStarted = find(lines.begin(), "session FRONT_SECURITY_FEATURE");
        const auto turnedAway = find(stepStarted, "user turns the card to its back");
        const auto frontBack = find(turnedAway, "user turns the card to its front");
        const auto passed = find(frontBack, "service SecurityService SUCCESS");
        ASSERT_NE(frontBack, lines.end()) << "the user never brought the front back";
        ASSERT_NE(passed, lines.end()) << "the step did not pass after the front came back";
        // In seconds of the framework's clock.
        const auto secondsAt = [&](std::vector<std::string>::const_iterator line) {
            return run.host.lineSeconds[static_cast<size_t>(line - lines.begin())] * timeScale;
        };
        EXPECT_LT(secondsAt(passed) - secondsAt(frontBack), 2.0) << "seconds from the front's return to the pass";
        // While the back showed, the step failed once per countdown at most, not at every picture.
        const auto failures = std::count(turnedAway, frontBack, "service SecurityService FAILURE");
        EXPECT_LE(failures, static_cast<long>(backUpSeconds / countdownSeconds));
        return;
    }
}

}  // namespace
}  // namespace kavri::test
