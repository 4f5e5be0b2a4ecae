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

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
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
// `unset`, in a process group of its own, and waits for it at most `limit`; then the group is
// ended.
Exit run(std::vector<std::string> command, const std::vector<std::string>& unset,
         std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        bool keep = true;
        for (const auto& name : unset) keep = keep && !variable.starts_with(name + "=");
        if (keep) environment.push_back(variable);
    }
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

}  // namespace
}  // namespace kavri::test
