#pragma once

// Runs the example host (KAVRI_HOST_PATH, defined by the test program) as a child process against
// a reference server, as the scenario tests do.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "IntegrationFixture.hpp"
#include "ReferenceServer.hpp"

extern char** environ;

namespace kavri::test {

struct HostRun {
    int exitStatus = -1;
    long peakMemoryKb = 0;            // the host's peak resident set, as last seen while it ran
    double seconds = 0;               // real time from the host's start to its exit
    std::vector<std::string> lines;   // the host's progress lines, without their "host | " prefix
    std::vector<double> lineSeconds;  // when each of them was read, in real seconds from the host's start
};

// Runs the example host against `server` and collects its progress lines. The host gives up on
// its own after `timeout`; the pipe is read with a bounded wait in case it hangs regardless.
// A memory figure of a running process in kB ("VmRSS" now, "VmHWM" its peak), 0 when it cannot
// be read (the process has ended).
inline long statusKb(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
    }
    return 0;
}

// Runs the example host; with a memory limit (MB), the host is stopped as soon as its resident
// set passes it, so that a run gone wrong cannot take the machine's memory.
// `extraArguments` go to the host after the usual ones.
inline HostRun runHost(const reference::ReferenceServer& server, const std::string& caFile,
                       const std::string& scenarioPath, double timeScale, int timeoutSeconds, long memoryLimitMb = 0,
                       const std::vector<std::string>& extraArguments = {}) {
    std::string connectTo;
    for (const auto& host : server.hostNames())
        connectTo += (connectTo.empty() ? "" : ",") + host + "=127.0.0.1:" + std::to_string(server.port());
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string variable = *entry;
        if (!variable.starts_with("KAVRI_") || variable.starts_with("KAVRI_SOURCE_DIR="))
            environment.push_back(variable);
    }
    environment.push_back(std::string("KAVRI_MAIN_DOMAIN=") + IntegrationTest::mainDomainName);
    environment.push_back(std::string("KAVRI_SECOND_DOMAIN=") + IntegrationTest::secondDomainName);
    environment.push_back("KAVRI_CA_FILE=" + caFile);
    environment.push_back("KAVRI_CONNECT_TO=" + connectTo);
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps freed memory in quarantine (256 MB by default), which would
    // count against a run's memory as if the host still held it.
    if (memoryLimitMb > 0) environment.push_back("ASAN_OPTIONS=quarantine_size_mb=16");
#endif
    std::vector<char*> envp;
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    std::vector<std::string> arguments{KAVRI_HOST_PATH,
                                       "--token",
                                       "DEV-ABCDE",
                                       "--scenario",
                                       scenarioPath,
                                       "--time-scale",
                                       std::to_string(timeScale),
                                       "--timeout",
                                       std::to_string(timeoutSeconds)};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    HostRun run;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    pid_t pid = 0;
    const auto started = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return run;
    }
    std::string output;
    std::vector<double> arrivals;  // when each line of `output` was read
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds + 30);
    while (std::chrono::steady_clock::now() < deadline) {
        // The peak is read while the host runs: the rusage of a spawned child starts from the
        // spawning process's own peak (the test's, often larger than the host's).
        const long residentKb = statusKb(pid, "VmRSS");
        run.peakMemoryKb = std::max({run.peakMemoryKb, residentKb, statusKb(pid, "VmHWM")});
        if (memoryLimitMb > 0 && residentKb > memoryLimitMb * 1024) {
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd readable{pipeFds[0], POLLIN, 0};
        if (::poll(&readable, 1, 200) <= 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        output.append(buffer, static_cast<size_t>(got));
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        arrivals.resize(arrivals.size() + static_cast<size_t>(std::count(buffer, buffer + got, '\n')), now);
    }
    ::close(pipeFds[0]);
    if (std::chrono::steady_clock::now() >= deadline) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream stream(output);
    size_t number = 0;
    for (std::string line; std::getline(stream, line); ++number) {
        if (!line.starts_with("host | ")) continue;
        run.lines.push_back(line.substr(7));
        run.lineSeconds.push_back(number < arrivals.size() ? arrivals[number] : run.seconds);
    }
    return run;
}

/// The host's run against a reference server that served one scenario, and what that server saw.
struct ServedHostRun {
    HostRun host;
    std::vector<nlohmann::json> transcript;
};

/// Starts a reference server serving `scenario` at `timeScale` (its certificate authority written
/// to `caFile`; `adjust` sets further options of the server's), runs the example host on the same
/// scenario (read from `scenarioPath`) against it, as runHost, and stops the server.
inline ServedHostRun runHostOnScenario(
    const nlohmann::json& scenario, const std::string& scenarioPath, const std::string& caFile, double timeScale,
    int timeoutSeconds, const std::vector<std::string>& extraArguments = {}, long memoryLimitMb = 0,
    const std::function<void(reference::ReferenceServer::Options&)>& adjust = nullptr) {
    reference::ReferenceServer::Options options;
    options.mainDomain = IntegrationTest::mainDomainName;
    options.secondDomain = IntegrationTest::secondDomainName;
    options.caPemPath = caFile;
    options.scenario = scenario;
    options.timeScale = timeScale;
    if (adjust) adjust(options);
    reference::ReferenceServer server(options);
    server.start();
    ServedHostRun run;
    run.host = runHost(server, caFile, scenarioPath, timeScale, timeoutSeconds, memoryLimitMb, extraArguments);
    server.stop();
    run.transcript = server.transcript();
    return run;
}

}  // namespace kavri::test
