/*
 * Tests the example host's --window option by launching it as a child process with chosen display
 * variables removed from its environment. runHost captures the child's standard error through a
 * pipe, discards its standard output and reaps it for its exit status.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace kavri::test {
namespace {

// status stays -1 when the pipe or spawn fails, or the child did not exit normally.
struct Exit {
    int status = -1;
    std::string errors;  // what the host wrote to its standard error
};

// Runs the example host with `arguments` in this process's environment less `unset`, and waits
// for it, at most 30 seconds.
Exit runHost(const std::vector<std::string>& arguments, const std::vector<std::string>& unset) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        bool keep = true;
        // Matching on "NAME=" removes DISPLAY but keeps a variable such as DISPLAYX.
        for (const auto& name : unset) keep = keep && !variable.starts_with(name + "=");
        if (keep) environment.push_back(variable);
    }
    std::vector<char*> envp;
    // These pointers stay valid only while environment is alive and not resized.
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> all{KAVRI_HOST_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);

    Exit exit;
    int fds[2];
    // O_CLOEXEC keeps the read end out of the child; the dup2 copy on standard error does not
    // carry the flag.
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
        // The 100 ms timeout keeps the deadline checked while the child is silent.
        if (::poll(&readable, 1, 100) <= 0) continue;
        char buffer[512];
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        exit.errors.append(buffer, static_cast<size_t>(got));
    }
    ::close(fds[0]);
    // A child killed here reports status -1.
    if (std::chrono::steady_clock::now() >= deadline) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    exit.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exit;
}

TEST(HostWindowOption, WithoutADesktopDisplayIsAClearErrorAndExitStatus3) {
    const Exit exit = runHost({"--token", "DEV-ABCDE", "--window"}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(exit.status, 3);
    EXPECT_NE(exit.errors.find("kavri_host: --window: no desktop display to open a window on (DISPLAY is not set"),
              std::string::npos)
        << exit.errors;
}

}  // namespace
}  // namespace kavri::test
