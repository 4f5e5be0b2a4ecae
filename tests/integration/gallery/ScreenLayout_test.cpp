#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "HostRun.hpp"
#include "IntegrationFixture.hpp"
#include "ReferenceServer.hpp"
#include "TempDirectory.hpp"

namespace kavri::test {
namespace {

std::vector<std::string> linesOf(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// The whole identification through the screens, laid out for one screen profile, with a picture
// of every screen the user saw: the layout check over each picture finds nothing.
class ScreenLayoutTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ScreenLayoutTest, EveryScreenOfAWholeIdentificationFitsTheProfile) {
    const std::string scenarioPath = std::string(KAVRI_SCENARIO_DIR) + "/full_identification.json";
    std::ifstream scenarioFile(scenarioPath);
    const auto scenario = nlohmann::json::parse(scenarioFile, nullptr, false);
    ASSERT_TRUE(scenario.is_object());
    TempDirectory work;
    const auto gallery = work.path() / "gallery";

    const HostRun run = runHostOnScenario(scenario, scenarioPath, (work.path() / "ca.pem").string(),
                                          scenario["host"].value("time_scale", 1.0), 90,
                                          {"--profile", GetParam(), "--gallery", gallery.string()})
                            .host;

    std::string progress;
    for (const auto& line : run.lines) progress += line + "\n";
    SCOPED_TRACE(progress);
    ASSERT_EQ(run.exitStatus, 0) << "no result";
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "result 0 | Success"), run.lines.end());

    // Every screen of the road is pictured, and the page shows every picture.
    std::vector<std::filesystem::path> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(gallery)) {
        if (entry.path().extension() == ".png") pictures.push_back(entry.path());
    }
    const auto page = linesOf(gallery / "index.html");
    std::string html;
    for (const auto& line : page) html += line;
    for (const char* screen : {"consent", "intro", "identification"}) {
        EXPECT_NE(html.find(std::string("</span> ") + screen + "<br>"), std::string::npos) << screen;
    }
    // States the user acts or waits in (the security step itself may end on its first frame).
    for (const char* state : {"FRONT_OCR", "OCR_CONFIRMATION", "SHOW_FRONT_SECURITY_INSTRUCTION", "FINISHED"}) {
        EXPECT_NE(html.find(std::string("session state: ") + state), std::string::npos) << state;
    }
    // The back of the card before the camera on the back's capture screen, found by the texts the
    // page lists under the picture (the reference server's English texts): as the user says it is
    // held up, or once the server has found it there. On a slow machine the camera's frames come
    // seldom, the turn takes longer, and the user may say so only once the reading screen is up.
    bool backCapture = false;
    for (size_t at = html.find("<figure>"); at != std::string::npos && !backCapture;) {
        const size_t next = html.find("<figure>", at + 1);
        const std::string figure = html.substr(at, next == std::string::npos ? std::string::npos : next - at);
        const bool backHeld = figure.find("user holds the card's back up to the camera") != std::string::npos ||
                              figure.find("session state: BACK_CLASSIFICATION<") != std::string::npos ||
                              figure.find("session state: BACK_TRACKING_CONFIRMATION<") != std::string::npos;
        backCapture =
            backHeld && figure.find("<span>Place the back of your document in the frame</span>") != std::string::npos;
        at = next;
    }
    EXPECT_TRUE(backCapture) << "no picture of the back capture screen with the card's back held up";
    size_t embedded = 0;
    for (size_t at = html.find("data:image/png;base64,"); at != std::string::npos;
         at = html.find("data:image/png;base64,", at + 1)) {
        ++embedded;
    }
    EXPECT_GE(pictures.size(), 10u);
    EXPECT_EQ(embedded, pictures.size());

    ASSERT_TRUE(std::filesystem::exists(gallery / "layout-faults.txt"));
    std::string faults;
    for (const auto& fault : linesOf(gallery / "layout-faults.txt")) {
        faults += fault + "\n";
    }
    EXPECT_EQ(faults, "") << "layout faults at " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Profiles, ScreenLayoutTest, ::testing::Values("320x568", "375x667", "375x812"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return "at_" + info.param; });

}  // namespace
}  // namespace kavri::test
