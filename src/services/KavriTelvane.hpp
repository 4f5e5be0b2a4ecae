#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "networking/websockets/core/SessionState.hpp"
#include "platform/analytics/AnalyticsClient.hpp"

namespace kavri {

/// The framework's one door to the usage-analytics client: configures and starts it for a
/// session and records named, timed and per-step events. Nothing here reports a failure; events
/// recorded before the client was started are dropped by the client.
///
/// Threads: shared() and every event operation may be called from any thread; the event calls
/// go straight to the client, which is safe from any thread.
class KavriTelvane {
public:
    static KavriTelvane& shared();

    /// Configures and starts the client for the session of `token` (also the device id), sets
    /// the user properties "SDK" (the framework bundle's version, nothing when it has none),
    /// "Shortname" and "OS_Version" and begins the client's session.
    void setConfig(const std::string& token, const std::string& shortname, const std::string& appKey,
                   const std::string& url);
    /// The configuration the last setConfig built.
    platform::AnalyticsConfig config() const;

    void startEvent(const std::string& name);
    void endEvent(const std::string& name);
    void recordEvent(const std::string& name);
    /// Records `name` with the one segmentation entry {"Message": message}.
    void recordEvent(const std::string& name, const std::string& withMessage);
    /// The step's "... started*" event, if the state has one.
    void recordServiceStartEvent(SessionState state);
    /// The step's "... finished*" event, if the state has one.
    void recordServiceStopEvent(SessionState state);
    /// The cancel event for the broker's next state, if that state has one.
    void recordCancelEvent();
    /// Ends the client's session (every abort, and the application's end).
    void endSession();

    /// Back-side segmentations started and not yet finished.
    int backSegmentationCount() const { return backSegmentationCount_.load(); }

    static std::string_view serviceStartEventName(SessionState state);
    static std::string_view serviceStopEventName(SessionState state);
    /// Empty when the state has no cancel event.
    static std::string cancelEventName(SessionState nextState);

    platform::AnalyticsClient& client() const { return client_; }

private:
    KavriTelvane();
    void appWillTerminate();

    platform::AnalyticsClient& client_;
    mutable std::mutex configMutex_;
    platform::AnalyticsConfig config_;
    std::atomic<int> backSegmentationCount_{0};
};

}  // namespace kavri
