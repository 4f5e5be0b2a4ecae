#pragma once

#include <functional>
#include <string>

namespace kavri {

/// What the screens at the end of a session need of it: the ident token the host started it
/// with (shown to the user as their reference, never logged) and the session's final report
/// (true: finished, false: failed). The library's own reaches the shared orchestrator; tests hand
/// in their own. Main queue only.
struct FinishSession {
    std::function<std::string()> token;
    std::function<void(bool result)> finalizeFinish;

    static FinishSession ofOrchestrator();

    /// After a successful session, opens the configured redirect link when its feature is on, the
    /// link is not empty and the system can open it. No scheme is filtered out: a deep link back
    /// into the host application is what the link is for. Any failed condition skips it silently.
    static void openRedirectLink(bool result);
};

}  // namespace kavri
