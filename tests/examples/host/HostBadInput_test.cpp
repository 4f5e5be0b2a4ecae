// The example host given what it cannot use: a clear error on its standard error and an exit
// status of its own, never a crash or a hang. Asked for help, the host and the demo print their
// usage and end at once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "TempDirectory.hpp"

extern char** environ;

namespace kavri::test {
namespace {

struct Exit {
    int status = -1;     // -1: killed, or it did not end within the wait
    std::string output;  // what the program wrote to its standard output
    std::string errors;  // and to its standard error
};

// Runs `command` (the program's path, then its arguments) in this process's environment less
// `unset` and with the variables `set` ("NAME=value"), in a process group of its own, and waits for it at most `limit`;
// then the group is ended.
Exit run(std::vector<std::string> command, const std::vector<std::string>& unset,
         std::chrono::seconds limit = std::chrono::seconds(30), const std::vector<std::string>& set = {}) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        bool keep = true;
        for (const auto& name : unset) keep = keep && !variable.starts_with(name + "=");
        for (const auto& given : set) keep = keep && !variable.starts_with(given.substr(0, given.find('=') + 1));
        if (keep) environment.push_back(variable);
    }
    environment.insert(environment.end(), set.begin(), set.end());
    std::vector<char*> envp;
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (auto& argument : command) argv.push_back(argument.data());
    argv.push_back(nullptr);

    Exit exit;
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return exit;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return exit;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        return exit;
    }
    // Both streams are read as they come, so that neither pipe fills while the other is waited on.
    pollfd streams[2]{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2]{&exit.output, &exit.errors};
    int open = 2;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        if (::poll(streams, 2, 100) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || !(streams[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[512];
            const ssize_t got = ::read(streams[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<size_t>(got));
            } else {
                ::close(streams[i].fd);
                streams[i].fd = -1;
                --open;
            }
        }
    }
    for (const auto& stream : streams) {
        if (stream.fd >= 0) ::close(stream.fd);
    }
    if (std::chrono::steady_clock::now() >= deadline) ::kill(-pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    exit.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exit;
}

struct BadInput {
    const char* name;
    /// The host's arguments after the token; "@" stands for the test's folder.
    std::vector<std::string> arguments;
    /// Environment variables the host runs without.
    std::vector<std::string> unset;
    int status;
    /// The start of the host's error line; "@" stands for the test's folder.
    std::string error;
};

void PrintTo(const BadInput& input, std::ostream* out) {
    *out << input.name;
}

std::string inFolder(std::string text, const std::string& folder) {
    if (const auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, folder);
    return text;
}

class HostBadInput : public testing::TestWithParam<BadInput> {
protected:
    void SetUp() override {
        directory.write("notes.avi", "Not a video: a text file with a video's name.\n");
        // A stream that opens and never gives a byte, as a camera that gives no frame: the test
        // holds it open for writing (read-write, which does not wait for a reader) and writes
        // nothing.
        const auto stream = directory.path() / "camera.stream";
        ASSERT_EQ(::mkfifo(stream.c_str(), 0600), 0);
        streamWriter = ::open(stream.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(streamWriter, 0);
    }
    void TearDown() override {
        if (streamWriter >= 0) ::close(streamWriter);
    }

    TempDirectory directory;
    int streamWriter = -1;
};

TEST_P(HostBadInput, IsAClearErrorAndAnExitStatus) {
    const BadInput& input = GetParam();
    const std::string folder = directory.path().string();
    std::vector<std::string> command{KAVRI_HOST_PATH, "--token", "DEV-ABCDE"};
    for (const auto& argument : input.arguments) command.push_back(inFolder(argument, folder));
    const Exit exit = run(command, input.unset);
    EXPECT_EQ(exit.status, input.status) << exit.errors;
    EXPECT_NE(exit.errors.find(inFolder(input.error, folder)), std::string::npos) << exit.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostBadInput,
    testing::Values(BadInput{"WindowWithoutADisplay",
                             {"--window"},
                             {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                             3,
                             "kavri_host: --window: no desktop display to open a window on (DISPLAY is not set"},
                    BadInput{"NoSuchCameraDevice",
                             {"--camera", "/dev/video-none"},
                             {},
                             2,
                             "kavri_host: --camera: no such camera device or video file: /dev/video-none; "},
                    BadInput{"CameraThatGivesNoFrame",
                             {"--camera", "@/camera.stream"},
                             {},
                             2,
                             "kavri_host: --camera: the video @/camera.stream gave no frame within 5 s"},
                    BadInput{"VideoFileThatDoesNotDecode",
                             {"--camera", "@/notes.avi"},
                             {},
                             2,
                             "kavri_host: --camera: the video file @/notes.avi cannot be decoded"}),
    [](const testing::TestParamInfo<BadInput>& info) { return info.param.name; });

// The window's keys, as both usages list them.
constexpr const char* kWindowKeys = "T turns the card; in a text field Tab and Shift-Tab move between fields, Enter";

// Asked for help, wherever the option comes and whatever else is given, the host prints its usage
// and ends before anything starts: no display is looked for, no server is needed.
TEST(HelpAsked, TheHostPrintsItsUsageAndEndsAtOnce) {
    const std::vector<std::vector<std::string>> commands{
        {KAVRI_HOST_PATH, "--help"}, {KAVRI_HOST_PATH, "-h"}, {KAVRI_HOST_PATH, "--window", "--token", "X", "--help"}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command.back());
        const Exit exit = run(command, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
        EXPECT_EQ(exit.status, 0) << exit.errors;
        EXPECT_TRUE(exit.output.starts_with("usage: kavri_host --token TOKEN")) << exit.output;
        for (const char* shown : {"--window", "--camera", "320x568, 375x667, 375x812, 414x896", kWindowKeys})
            EXPECT_NE(exit.output.find(shown), std::string::npos) << shown << "\n" << exit.output;
        EXPECT_EQ(exit.errors, "");
    }
}

// The demo's help comes before its bootstrap and build: run without a build folder of its own, a
// demo that took the option for a scenario would install, configure and compile first.
TEST(HelpAsked, TheDemoPrintsItsUsageScenariosAndProfilesAndBuildsNothing) {
    const char* source = std::getenv("KAVRI_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "KAVRI_SOURCE_DIR is not set";
    const std::filesystem::path scenarios = std::filesystem::path(source) / "tools/reference_server/scenarios";
    const std::vector<std::vector<std::string>> asked{{"--help"}, {"-h"}, {"--window", "identity_card", "--help"}};
    for (const auto& arguments : asked) {
        SCOPED_TRACE(arguments.back());
        std::vector<std::string> command{"bash", std::string(source) + "/scripts/demo"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const auto started = std::chrono::steady_clock::now();
        const Exit exit = run(command, {"KAVRI_DEMO_BUILD_DIR"}, std::chrono::seconds(20));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        EXPECT_EQ(exit.status, 0) << exit.errors;
        EXPECT_TRUE(exit.output.starts_with("usage: scripts/demo")) << exit.output;
        for (const auto& entry : std::filesystem::directory_iterator(scenarios)) {
            if (entry.path().extension() != ".json") continue;
            EXPECT_NE(exit.output.find(" " + entry.path().stem().string()), std::string::npos) << entry.path().stem();
        }
        for (const char* shown :
             {"--window", "--camera", "320x568, 375x667, 375x812 (default) or 414x896", kWindowKeys})
            EXPECT_NE(exit.output.find(shown), std::string::npos) << shown << "\n" << exit.output;
        // Nothing of a build or a session: no package step, no compiler, no server.
        for (const char* step : {"cmake", "Building", "apt", "===", "listening"}) {
            EXPECT_EQ(exit.output.find(step), std::string::npos) << step;
            EXPECT_EQ(exit.errors.find(step), std::string::npos) << step;
        }
    }
}

// The lines of `text`.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The demo's help lists every scenario on a line of its own with the scenario's one-line summary;
// those made to show a server's faults (marked so in their files) come under a heading of their
// own after the others.
TEST(HelpAsked, TheDemoListsEachScenarioWithItsSummaryAndTheServerFaultsApart) {
    const char* source = std::getenv("KAVRI_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "KAVRI_SOURCE_DIR is not set";
    const Exit exit = run({"bash", std::string(source) + "/scripts/demo", "--help"}, {"KAVRI_DEMO_BUILD_DIR"});
    ASSERT_EQ(exit.status, 0) << exit.errors;
    const auto lines = linesOf(exit.output);
    const std::string faultHeading = "Scenarios that show how the client meets a faulty server:";
    const auto heading = std::find(lines.begin(), lines.end(), faultHeading);
    ASSERT_NE(heading, lines.end()) << exit.output;
    // The scenarios made to show a server's faults, by their names.
    const auto showsAFault = [](const std::string& name) {
        for (const char* start : {"closed_before_start_reply", "drop_during_", "hostile_", "refused_",
                                  "repeated_drops_", "upgrade_needed"}) {
            if (name.starts_with(start)) return true;
        }
        return false;
    };
    int listed = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(source) / "tools/reference_server/scenarios")) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        std::ifstream file(entry.path());
        const auto scenario = nlohmann::json::parse(file, nullptr, false);
        ASSERT_TRUE(scenario.is_object());
        const std::string summary = scenario.value("summary", "");
        EXPECT_FALSE(summary.empty()) << "no summary";
        EXPECT_EQ(summary.find('\n'), std::string::npos) << "a summary of more than one line";
        const bool fault = scenario.value("server_fault", false);
        EXPECT_EQ(fault, showsAFault(name)) << "marked as showing a server's fault: " << fault;
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const std::string& shown) { return shown.starts_with("  " + name + " "); });
        ASSERT_NE(line, lines.end()) << exit.output;
        ++listed;
        EXPECT_TRUE(line->ends_with(" " + summary)) << *line;
        EXPECT_EQ(line > heading, fault) << "listed " << (line > heading ? "after" : "before") << " the heading";
    }
    EXPECT_GT(listed, 0);
}

// The demo in a window with no desktop to show it on: one line that says so and the status 3, with
// no build, no server and no sections of a session that did not take place. With no display named
// the demo itself says so before anything starts; with one named that does not answer the host
// does, after the session's header, and nothing else comes (no complaint of a Wayland attempt).
struct NoDesktop {
    const char* name;
    std::vector<std::string> unset;
    std::vector<std::string> set;
    /// What the demo writes to its standard output, line by line.
    std::vector<std::string> output;
    /// The start of its one line on the standard error.
    std::string error;
};

void PrintTo(const NoDesktop& row, std::ostream* out) {
    *out << row.name;
}

class DemoWithoutADesktop : public testing::TestWithParam<NoDesktop> {};

TEST_P(DemoWithoutADesktop, SaysSoInOneLineAndExitsWithStatus3) {
    const char* source = std::getenv("KAVRI_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "KAVRI_SOURCE_DIR is not set";
    const NoDesktop& row = GetParam();
    auto set = row.set;
    set.push_back(std::string("KAVRI_DEMO_BUILD_DIR=") + KAVRI_BUILD_DIR);
    const Exit exit = run({"bash", std::string(source) + "/scripts/demo", "--window", "identity_card"}, row.unset,
                          std::chrono::seconds(60), set);
    EXPECT_EQ(exit.status, 3) << exit.output << exit.errors;
    EXPECT_EQ(linesOf(exit.output), row.output) << exit.output;
    const auto errors = linesOf(exit.errors);
    ASSERT_EQ(errors.size(), 1u) << exit.errors;
    EXPECT_TRUE(errors[0].starts_with(row.error)) << errors[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DemoWithoutADesktop,
    testing::Values(
        NoDesktop{"NoDisplayNamed",
                  {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                  {},
                  {},
                  "demo: --window needs a desktop, and neither DISPLAY nor WAYLAND_DISPLAY is set"},
        // A display number no X server of this machine serves, and no runtime folder, in which a
        // Wayland attempt complains.
        NoDesktop{"ADisplayThatDoesNotAnswer",
                  {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"},
                  {"DISPLAY=:731"},
                  {"=== session (tools/reference_server/scenarios/identity_card.json, 375x812) in a window: act on "
                   "the screens, T turns the card, close the window to end"},
                  "kavri_host: --window: no desktop display to open a window on (DISPLAY=:731 does not answer"}),
    [](const testing::TestParamInfo<NoDesktop>& info) { return info.param.name; });

}  // namespace
}  // namespace kavri::test
