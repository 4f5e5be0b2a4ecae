#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "kavri/KavriSDK.hpp"

namespace kavri::host {

/// One identification session of the example host, from the preparation with a token to the
/// result: the host's router (it stands in for the identification screen: it gives the overlay
/// presenter a container view, begins the step loop itself and hands the end to the entry
/// object), the synthetic cameras, a scripted user and the progress output.
///
/// Progress goes to standard output, one line per event, each beginning "host | ": "session
/// <STATE>" for every change of the session state, "service <name> <STATE>" for every service state, the
/// user's actions and the server's messages, and finally "result <code> | <message>".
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
    };
    struct Outcome {
        KavriSDK::IdentResult result;
        std::string message;
    };

    /// Runs the session to its end; nothing when no result came within the timeout.
    static std::optional<Outcome> run(const Settings& settings);
};

}  // namespace kavri::host
