// The example host given what it cannot use: a clear error on its standard error and an exit
// status of its own, never a crash or a hang.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <vector>

#include "TempDirectory.hpp"

extern char** environ;

namespace kavri::test {
namespace {

struct Exit {
    int status = -1;     // -1: killed, or it did not end within the wait
    std::string errors;  // what the host wrote to its standard error
};

// Runs the example host with `arguments` in this process's environment less `unset`, and waits
// for it, at most 30 seconds.
Exit runHost(const std::vector<std::string>& arguments, const std::vector<std::string>& unset) {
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
    std::vector<std::string> all{KAVRI_HOST_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);

    Exit exit;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return exit;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return exit;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd readable{fds[0], POLLIN, 0};
        if (::poll(&readable, 1, 100) <= 0) continue;
        char buffer[512];
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        exit.errors.append(buffer, static_cast<size_t>(got));
    }
    ::close(fds[0]);
    if (std::chrono::steady_clock::now() >= deadline) ::kill(pid, SIGKILL);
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
    std::vector<std::string> arguments{"--token", "DEV-ABCDE"};
    for (const auto& argument : input.arguments) arguments.push_back(inFolder(argument, folder));
    const Exit exit = runHost(arguments, input.unset);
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

}  // namespace
}  // namespace kavri::test
