#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "kavri/KavriSDK.hpp"
#include "platform/camera/CaptureDevice.hpp"
#include "platform/ui/Screen.hpp"

namespace kavri::host {

/// One identification session of the example host, started as any host starts one: through
/// KavriSDK::shared().start(...) from the host's own screen in its key window (at the root of a
/// navigation controller, or alone with the scenario option "navigation_controller": false),
/// with its listener. Around it: the cameras (synthetic scenes unless given), a scripted user and the
/// progress output.
///
/// Progress goes to standard output, one line per event, each beginning "host | ": "session
/// <STATE>" for every change of the session state, "service <name> <STATE>" for every service state,
/// "presenter <SESSION STATE> <SERVICE STATE>" for every row of the identification screen's overlay
/// table as the screen switches to it, "screen <name>" for every new front-most screen, the user's
/// actions and the server's messages, and "result <code> | <message>" for every call of the
/// listener. With a gallery folder, the screens the user saw are pictured there (Gallery) and the
/// last line is "gallery <folder> | <pictures> pictures, <faults> layout faults".
///
/// The framework's clock must be installed before run() (the host's time scale); everything
/// runs on the calling thread as the framework's main thread.
class HostSession {
public:
    struct Settings {
        std::string token;
        std::string preferredLanguage = "en";
        /// The "host" object of a scenario: the scripted user's options and the cameras' seed
        /// ("document_seed").
        nlohmann::json options = nlohmann::json::object();
        /// Real time after which the session is given up.
        std::chrono::seconds timeout{300};
        /// The screen the window fills; none: the host's own 390 x 844 one.
        std::optional<platform::DeviceProfile> profile;
        /// Where the pictures of the screens go; empty: none are taken.
        std::filesystem::path gallery;
        /// The cameras the framework discovers (HostCamera); empty: the synthetic scenes.
        std::vector<std::shared_ptr<platform::CaptureDevice>> cameras;
        /// Shows the session in a desktop window, where a person acts instead of the scripted
        /// user; after the result the host goes on until the person closes the window.
        bool window = false;
    };
    struct Outcome {
        KavriSDK::IdentResult result;
        std::string message;
    };

    /// The desktop window cannot be opened (no display); what() says why.
    struct WindowUnavailable : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    /// Runs the session to its end; nothing when no result came within the timeout. Throws
    /// WindowUnavailable, before the session starts, when the settings ask for a window that
    /// cannot be opened.
    static std::optional<Outcome> run(const Settings& settings);
};

}  // namespace kavri::host
