// The demo in a window on an X server of the test's own, as a person runs it: what the host does
// shows on the terminal while the window is open, closing the window on the finish screen
// finishes the session, and closing it on the reason page of a confirmed cancel ends the session
// cancelled; closing it after the result ends the demo.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "TempDirectory.hpp"
#include "XvfbDisplay.hpp"

extern char** environ;

namespace kavri::test {
namespace {

using Clock = std::chrono::steady_clock;

/// scripts/demo with the programs of this build, its standard output read line by line as it
/// comes.
class DemoRun {
public:
    explicit DemoRun(const std::vector<std::string>& arguments) {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
        environment.push_back(std::string("KAVRI_DEMO_BUILD_DIR=") + KAVRI_BUILD_DIR);
        std::vector<char*> envp;
        for (auto& variable : environment) envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::vector<std::string> all{"bash", std::string(std::getenv("KAVRI_SOURCE_DIR")) + "/scripts/demo"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& argument : all) argv.push_back(argument.data());
        argv.push_back(nullptr);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // A group of its own, so that a demo left running is ended with its server and host.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        if (posix_spawnp(&pid_, "bash", &actions, &attributes, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(fds[1]);
        output_ = fds[0];
    }
    ~DemoRun() {
        if (pid_ > 0 && !exited_) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) ::close(output_);
    }

    bool started() const { return pid_ > 0; }
    /// Reads what has come, for at most `wait`; false once the output has ended.
    bool read(std::chrono::milliseconds wait) {
        pollfd readable{output_, POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(wait.count())) <= 0) return true;
        char buffer[4096];
        const ssize_t got = ::read(output_, buffer, sizeof buffer);
        if (got <= 0) return false;
        pending_.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
            lines.push_back(pending_.substr(0, end));
        return true;
    }
    bool said(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    /// Reads until `line` has come, doing `meanwhile` every half second, for at most `limit`.
    bool readUntil(const std::string& line, std::chrono::seconds limit, const std::function<void()>& meanwhile = {}) {
        const auto deadline = Clock::now() + limit;
        auto next = Clock::now();
        while (!said(line) && Clock::now() < deadline) {
            if (meanwhile && Clock::now() >= next) {
                meanwhile();
                next = Clock::now() + std::chrono::milliseconds(500);
            }
            if (!read(std::chrono::milliseconds(100))) break;
        }
        return said(line);
    }
    /// Waits for the demo's end, at most `limit`; its exit status, or -1.
    int exitStatus(std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline && read(std::chrono::milliseconds(100))) {
        }
        int status = 0;
        while (Clock::now() < deadline) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(50 * 1000);  // a bounded wait on the child's end, not on a timer
        }
        return -1;
    }

    std::vector<std::string> lines;

private:
    pid_t pid_ = 0;
    int output_ = -1;
    bool exited_ = false;
    std::string pending_;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& line : lines) all += line + "\n";
    return all;
}

// The host's screen alone, or at the root of a navigation controller: from the one the framework's
// screens are dismissed, and the result comes once they are gone; in the other they are taken off
// the stack at once, and the result comes inside the click on the finish button.
struct HostScreen {
    const char* name;
    bool navigationController;
};

void PrintTo(const HostScreen& screen, std::ostream* out) {
    *out << screen.name;
}

class DemoWindow : public testing::TestWithParam<HostScreen> {};

TEST_P(DemoWindow, ShowsTheHostsProgressWhileTheWindowIsOpenAndClosingItOnTheFinishScreenFinishes) {
    const char* source = std::getenv("KAVRI_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "KAVRI_SOURCE_DIR is not set";
    // The scenario straight to the identification, with the host's screen as the row says.
    std::ifstream file(std::filesystem::path(source) /
                       "tools/reference_server/scenarios/straight_to_identification.json");
    auto scenario = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(scenario.is_object());
    scenario["host"]["navigation_controller"] = GetParam().navigationController;
    const TempDirectory folder;
    const auto scenarioFile = folder.write("straight_to_identification.json", scenario.dump(2));
    XvfbDisplay display(800, 1700);
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    XHands hands(display.name());
    ASSERT_TRUE(hands.ready());
    DemoRun demo({"--window", scenarioFile.string()});
    ASSERT_TRUE(demo.started());

    // The finish screen is up and the terminal says so, while the window is still open.
    ASSERT_TRUE(demo.readUntil("host | presenter FINISHED STARTED", std::chrono::seconds(60))) << joined(demo.lines);
    unsigned long window = 0;
    for (const auto deadline = Clock::now() + std::chrono::seconds(10); !window && Clock::now() < deadline;)
        if (!(window = hands.findWindow("Kavri example host"))) demo.read(std::chrono::milliseconds(100));
    ASSERT_NE(window, 0u) << "no window";
    EXPECT_FALSE(demo.said("host | result 0 | Success")) << "the session ended before anyone closed the window";

    // Closing the window presses the finish button: the session ends with its result, and the
    // window stays with the host's result page.
    ASSERT_TRUE(demo.readUntil("host | window close takes the last screen's button", std::chrono::seconds(20), [&] {
        hands.requestClose(window);
    })) << joined(demo.lines);
    ASSERT_TRUE(demo.readUntil("host | result 0 | Success", std::chrono::seconds(20))) << joined(demo.lines);
    // The terminal tells what the close did, then the result it brought.
    const auto at = [&demo](const std::string& line) {
        return std::find(demo.lines.begin(), demo.lines.end(), line) - demo.lines.begin();
    };
    EXPECT_LT(at("host | window close takes the last screen's button"), at("host | result 0 | Success"))
        << joined(demo.lines);
    EXPECT_NE(hands.findWindow("Kavri example host"), 0u);

    // Closing it again ends the host, and the demo shows the result.
    ASSERT_TRUE(demo.readUntil("host | window closed", std::chrono::seconds(20), [&] { hands.requestClose(window); }))
        << joined(demo.lines);
    EXPECT_EQ(demo.exitStatus(std::chrono::seconds(30)), 0) << joined(demo.lines);
    EXPECT_TRUE(demo.said("code:    0")) << joined(demo.lines);
}

INSTANTIATE_TEST_SUITE_P(Screens, DemoWindow,
                         testing::Values(HostScreen{"HostScreenAlone", false},
                                         HostScreen{"InANavigationController", true}),
                         [](const testing::TestParamInfo<HostScreen>& info) { return info.param.name; });

/// Whether the pixel at (x, y) is pure white.
bool white(const WindowPixels& shown, int x, int y) {
    const uint8_t* rgb = &shown.rgb[(static_cast<size_t>(y) * shown.width + x) * 3];
    return rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255;
}

/// A spot inside "Yes, cancel" of the cancel popup, in the window's pixels: the popup is the
/// white card in the middle of the dimmed screen, its left button the outlined one at the card's
/// foot. None while no such card is shown.
std::optional<std::pair<int, int>> yesCancel(const WindowPixels& shown) {
    if (shown.width == 0) return std::nullopt;
    const int middle = shown.height / 2;
    int left = 0, right = shown.width - 1;
    while (left < shown.width / 2 && !white(shown, left, middle)) ++left;
    while (right > shown.width / 2 && !white(shown, right, middle)) --right;
    // A card with the dimmed screen on either side, not a white screen.
    if (left == 0 || left >= shown.width / 2 || right <= shown.width / 2 || right == shown.width - 1)
        return std::nullopt;
    // The card's foot, along its blank left margin.
    int foot = middle;
    while (foot + 1 < shown.height && white(shown, left + 4, foot + 1)) ++foot;
    // Up from the foot a quarter of the way across, the first thing that is not blank is the
    // button's outline.
    const int x = left + (right - left) / 4;
    int y = foot;
    while (y > middle && white(shown, x, y)) --y;
    if (y <= middle) return std::nullopt;
    return std::pair{x, y - 12};
}

// The reason page comes after the person confirmed the cancel: one close of the window there
// hands the reason over (none here, the choice being optional) and ends the session cancelled.
TEST(DemoWindow, OneCloseOnTheReasonPageEndsTheSessionCancelled) {
    ASSERT_NE(std::getenv("KAVRI_SOURCE_DIR"), nullptr) << "KAVRI_SOURCE_DIR is not set";
    XvfbDisplay display(800, 1700);
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    XHands hands(display.name());
    ASSERT_TRUE(hands.ready());
    // The scenario as it is, straight to the identification: no consent screen, no intro.
    nlohmann::json scenario;
    std::ifstream(std::string(std::getenv("KAVRI_SOURCE_DIR")) +
                  "/tools/reference_server/scenarios/abort_with_reason.json") >>
        scenario;
    scenario["customizations"]["public.kavri.platform.consentScreen"] = false;
    scenario["intro_screen"] = nlohmann::json::array();
    // A file of this run's own: other runs may be at the same test.
    const std::string file = testing::TempDir() + "abort_with_reason_straight_" + std::to_string(::getpid()) + ".json";
    std::ofstream(file) << scenario.dump(2);
    struct Removed {
        const std::string& file;
        ~Removed() { std::remove(file.c_str()); }
    } removed{file};
    DemoRun demo({"--window", file});
    ASSERT_TRUE(demo.started());
    ASSERT_TRUE(demo.readUntil("host | presenter SHOW_FRONT_OCR_INSTRUCTION STARTED", std::chrono::seconds(60)))
        << joined(demo.lines);
    unsigned long window = 0;
    for (const auto deadline = Clock::now() + std::chrono::seconds(10); !window && Clock::now() < deadline;)
        if (!(window = hands.findWindow("Kavri example host"))) demo.read(std::chrono::milliseconds(100));
    ASSERT_NE(window, 0u) << "no window";

    // The identification's close control brings the cancel popup; the person confirms.
    hands.requestClose(window);
    ASSERT_TRUE(demo.readUntil("host | window close takes the close control", std::chrono::seconds(20)))
        << joined(demo.lines);
    std::optional<std::pair<int, int>> yes;
    for (const auto deadline = Clock::now() + std::chrono::seconds(10); !yes && Clock::now() < deadline;)
        if (!(yes = yesCancel(hands.pixels(window)))) demo.read(std::chrono::milliseconds(100));
    ASSERT_TRUE(yes) << "no cancel popup in the window";
    hands.click(window, yes->first, yes->second);
    // The reason page's grey reaches the window's left edge.
    bool reasonPage = false;
    for (const auto deadline = Clock::now() + std::chrono::seconds(10); !reasonPage && Clock::now() < deadline;) {
        const WindowPixels edge = hands.pixels(window, 4, 800, 1, 1);
        reasonPage = edge.rgb.size() == 3 && edge.rgb[0] == 0xEA && edge.rgb[1] == 0xEA && edge.rgb[2] == 0xEA;
        if (!reasonPage) demo.read(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(reasonPage) << "no reason page after the confirmation\n" << joined(demo.lines);

    hands.requestClose(window);
    ASSERT_TRUE(demo.readUntil("host | result 1 | Ident cancelled", std::chrono::seconds(20))) << joined(demo.lines);
    // The close took the submit once, and the terminal said so before the result.
    demo.readUntil("host | window close takes the reason popup's submit", std::chrono::seconds(5));
    EXPECT_EQ(std::count(demo.lines.begin(), demo.lines.end(), "host | window close takes the reason popup's submit"),
              1)
        << joined(demo.lines);
    const auto submitLine =
        std::find(demo.lines.begin(), demo.lines.end(), "host | window close takes the reason popup's submit");
    const auto resultLine = std::find(demo.lines.begin(), demo.lines.end(), "host | result 1 | Ident cancelled");
    EXPECT_LT(submitLine - demo.lines.begin(), resultLine - demo.lines.begin()) << joined(demo.lines);

    // The host's result page; closing again ends the demo.
    ASSERT_TRUE(demo.readUntil("host | window closed", std::chrono::seconds(20), [&] { hands.requestClose(window); }))
        << joined(demo.lines);
    EXPECT_EQ(demo.exitStatus(std::chrono::seconds(30)), 0) << joined(demo.lines);
}

}  // namespace
}  // namespace kavri::test
