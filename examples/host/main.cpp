// The example host: runs one identification session and prints its progress and result.
//
//   kavri_host --token TOKEN [--language CODE] [--scenario FILE] [--time-scale F] [--timeout S]
//              [--profile WxH] [--gallery DIR] [--sessions N] [--camera DEVICE|FILE] [--window]
//   kavri_host --help
//
// The server is found through the framework's settings (KAVRI_MAIN_DOMAIN, KAVRI_SECOND_DOMAIN,
// KAVRI_CA_FILE, KAVRI_CONNECT_TO). --scenario reads the scripted user's options from the
// "host" object of a reference-server scenario. --time-scale runs the framework's clock F times
// faster than real time (countdowns and reconnect waits; network timeouts stay real).
// --timeout gives up after S seconds of real time. --profile lays the screens out for one of the
// platform's screen profiles (320x568, 375x667, 375x812, 414x896) instead of the host's own
// 390x844. --gallery writes a picture of every screen the user saw into DIR, with index.html
// showing them in order and layout-faults.txt listing what the layout check found on them.
// --sessions runs N sessions one after another in the process (their galleries in DIR/session-K)
// and prints each one's time, the process's memory and the camera frames still alive after it.
// --camera shows the sessions a V4L2 camera (a device node such as /dev/video0) or a video file
// instead of the synthetic scenes.
// --window shows the session in a desktop window, where a person clicks and types instead of the
// scripted user; after the result the host goes on until the person closes the window.
// --help (or -h) prints the usage and the window's keys and ends, whatever else is given.
//
// Exit status: 0 when every session reported a result (whatever the result), 1 when it did not
// within the timeout, 2 for wrong arguments or a camera that gives no picture, 3 when --window
// finds no desktop to open a window on.

#include <sys/resource.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "HostCamera.hpp"
#include "HostSession.hpp"
#include "platform/dispatch/ScaledClock.hpp"
#include "platform/media/PixelBuffer.hpp"

#ifdef KAVRI_TSAN
#include <opencv2/core/utility.hpp>
#endif

namespace {

constexpr const char* kSynopsis =
    "usage: kavri_host --token TOKEN [--language CODE] [--scenario FILE] [--time-scale F] [--timeout S]\n"
    "                  [--profile WxH] [--gallery DIR] [--sessions N] [--camera DEVICE|FILE] [--window]\n";

int usage(const std::string& problem) {
    std::fprintf(stderr, "kavri_host: %s\n%s", problem.c_str(), kSynopsis);
    return 2;
}

// The whole usage, for --help: what each option does, the screen profiles and the window's keys.
int help() {
    std::string profiles;
    for (const auto& profile : kavri::platform::DeviceProfile::all())
        profiles += (profiles.empty() ? "" : ", ") + profile.name;
    std::printf(
        "%s\n"
        "Runs one identification session through the framework and prints its progress and result.\n"
        "The server is found through KAVRI_MAIN_DOMAIN, KAVRI_SECOND_DOMAIN, KAVRI_CA_FILE and\n"
        "KAVRI_CONNECT_TO.\n"
        "\n"
        "  --token TOKEN        the identification's token (required)\n"
        "  --language CODE      the preferred language of the texts\n"
        "  --scenario FILE      a reference-server scenario whose \"host\" object sets the scripted user\n"
        "  --time-scale F       run the framework's clock F times faster than real time\n"
        "  --timeout S          give up after S seconds of real time\n"
        "  --profile WxH        lay the screens out for a screen profile: %s\n"
        "  --gallery DIR        picture every screen the user saw into DIR, with index.html\n"
        "  --sessions N         run N sessions one after another and print each one's time and memory\n"
        "  --camera SOURCE      show the session a V4L2 camera (/dev/video0) or a video file\n"
        "  --window             show the session in a desktop window, where you click and type\n"
        "  --help, -h           print this and exit\n"
        "\n"
        "In the window: T turns the card; in a text field Tab and Shift-Tab move between fields, Enter\n"
        "ends typing, arrows, Home/End, Delete and Ctrl+V edit. Close the window to end.\n"
        "\n"
        "Exit status: 0 every session reported a result, 1 not within the timeout, 2 wrong arguments or\n"
        "a camera without a picture, 3 no desktop for --window.\n",
        kSynopsis, profiles.c_str());
    return 0;
}

std::optional<double> number(const std::string& text) {
    try {
        size_t used = 0;
        double value = std::stod(text, &used);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// The process's resident memory now, from /proc (0 where it cannot be read).
long residentKib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return 0;
}

// What the process's live allocations take now (blocks in use in the C library's heaps and its
// own mappings), as opposed to what it holds: resident memory well above this is memory the
// allocator keeps for reuse, not memory anything still owns. Unknown (-1) outside glibc.
long heapInUseKib() {
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#else
    return -1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
#ifdef KAVRI_TSAN
    // OpenCV's worker pool synchronises in uninstrumented code that the thread sanitizer cannot
    // see; running its parallel loops on the calling thread keeps its reports to our own code.
    cv::setNumThreads(0);
#endif
#if defined(__GLIBC__)
    // A host that runs session after session sets its allocator for frame-sized blocks. By default
    // the C library raises its threshold for giving such blocks pages of their own each time one
    // is freed, and from then on serves them from its per-thread arenas, whose freed tops it keeps
    // (up to twice that threshold per arena, beyond what malloc_trim returns): resident memory
    // then creeps from session to session though nothing stays allocated. A fixed threshold keeps
    // blocks of 1 MiB and more on pages of their own and the arenas trimmed.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") return help();
    }
    std::map<std::string, std::string> arguments;
    for (int i = 1; i < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--window") {  // the one option without a value
            arguments["window"] = "";
            --i;
            continue;
        }
        if (!flag.starts_with("--") || i + 1 >= argc) return usage("unexpected argument " + flag);
        arguments[flag.substr(2)] = argv[i + 1];
    }
    for (const auto& [name, value] : arguments) {
        if (name != "token" && name != "language" && name != "scenario" && name != "time-scale" && name != "timeout" &&
            name != "profile" && name != "gallery" && name != "sessions" && name != "camera" && name != "window")
            return usage("unknown option --" + name);
    }
    kavri::host::HostSession::Settings settings;
    if (!arguments.count("token")) return usage("--token is required");
    settings.token = arguments["token"];
    if (arguments.count("language")) settings.preferredLanguage = arguments["language"];
    if (arguments.count("scenario")) {
        std::ifstream file(arguments["scenario"]);
        auto scenario = nlohmann::json::parse(file, nullptr, false);
        if (!file || scenario.is_discarded() || !scenario.is_object())
            return usage("the scenario is not a JSON object: " + arguments["scenario"]);
        settings.options = scenario.value("host", nlohmann::json::object());
        if (!settings.options.is_object()) return usage("the scenario's \"host\" entry is not an object");
    }
    if (arguments.count("timeout")) {
        auto seconds = number(arguments["timeout"]);
        if (!seconds || *seconds <= 0) return usage("--timeout must be a positive number of seconds");
        settings.timeout = std::chrono::seconds(static_cast<int64_t>(*seconds));
    }
    if (arguments.count("profile")) {
        for (const auto& profile : kavri::platform::DeviceProfile::all()) {
            if (profile.name == arguments["profile"]) settings.profile = profile;
        }
        if (!settings.profile) return usage("--profile names no screen profile: " + arguments["profile"]);
    }
    if (arguments.count("gallery")) settings.gallery = arguments["gallery"];
    if (arguments.count("camera")) {
        auto camera = kavri::host::HostCamera::open(arguments["camera"]);
        if (auto* problem = std::get_if<std::string>(&camera)) {
            std::fprintf(stderr, "kavri_host: --camera: %s\n", problem->c_str());
            std::_Exit(2);  // a camera reader may still wait for its device
        }
        settings.cameras = std::get<kavri::host::HostCamera>(camera).devices();
    }
    settings.window = arguments.count("window") > 0;
    if (arguments.count("time-scale")) {
        auto factor = number(arguments["time-scale"]);
        if (!factor || !(*factor > 0)) return usage("--time-scale must be a positive number");
        // Before anything of the framework starts: every delay is scheduled on this clock.
        kavri::platform::setCurrentClock(std::make_shared<kavri::platform::ScaledClock>(*factor));
    }

    int sessions = 1;
    if (arguments.count("sessions")) {
        auto count = number(arguments["sessions"]);
        if (!count || *count < 1 || *count != static_cast<int>(*count)) return usage("--sessions must be a count");
        sessions = static_cast<int>(*count);
    }

    bool allResults = true;
    const std::filesystem::path gallery = settings.gallery;
    for (int session = 1; session <= sessions; ++session) {
        if (sessions > 1 && !gallery.empty()) settings.gallery = gallery / ("session-" + std::to_string(session));
        const auto started = std::chrono::steady_clock::now();
        std::optional<kavri::host::HostSession::Outcome> outcome;
        try {
            outcome = kavri::host::HostSession::run(settings);
        } catch (const kavri::host::HostSession::WindowUnavailable& unavailable) {
            std::fprintf(stderr, "kavri_host: --window: %s\n", unavailable.what());
            std::_Exit(3);
        }
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        allResults = allResults && outcome;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        if (sessions == 1) {
            std::printf("host | took %lld ms, peak memory %ld KiB\n", static_cast<long long>(elapsed.count()),
                        usage.ru_maxrss);
        } else {
            std::printf(
                "host | session %d took %lld ms, memory %ld KiB, heap in use %ld KiB, peak memory %ld KiB, frames "
                "alive %zu\n",
                session, static_cast<long long>(elapsed.count()), residentKib(), heapInUseKib(), usage.ru_maxrss,
                kavri::platform::PixelBuffer::liveCount());
        }
        std::fflush(stdout);
    }
    // The framework's singletons outlive main; leave without running their destructors while
    // background queues may still hold work.
    std::_Exit(allResults ? 0 : 1);
}
