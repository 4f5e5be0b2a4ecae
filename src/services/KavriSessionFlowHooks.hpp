#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace kavri {

/// What the session flow needs of the parts that sit above it (the UI router, the orchestrator,
/// the internal configuration), as slots the orchestrator fills once when it is created. The
/// broker, the session services and the background handling call through here, so they need
/// none of those types. An empty slot does nothing, or gives the configuration's default.
///
/// Threads: installed once before the first session; the calls come from the main queue, and a
/// slot is copied out under a mutex and run outside it.
class KavriSessionFlowHooks {
public:
    struct Slots {
        /// The router's no-connection popup (shown only when none is on screen).
        std::function<void()> showNoConnectionPopup;
        /// The router's session-timeout popup.
        std::function<void()> showSessionTimeoutPopup;
        /// The orchestrator's end of the step loop once the server declared the session over.
        std::function<void()> finishProcess;
        /// The orchestrator's final report to the host (true: finished, false: failed).
        std::function<void(bool result)> finalizeFinish;
        /// The internal configuration's showFinishScreen (true by default).
        std::function<bool()> showFinishScreen;
        /// The internal configuration's sessionTimeout in seconds (30 by default).
        std::function<int64_t()> sessionTimeout;
    };

    static constexpr bool defaultShowFinishScreen = true;
    static constexpr int64_t defaultSessionTimeout = 30;

    /// Replaces every slot.
    static void install(Slots slots);

    static void showNoConnectionPopup();
    static void showSessionTimeoutPopup();
    static void finishProcess();
    static void finalizeFinish(bool result);
    static bool showFinishScreen();
    static int64_t sessionTimeout();

private:
    static Slots current();
};

}  // namespace kavri
