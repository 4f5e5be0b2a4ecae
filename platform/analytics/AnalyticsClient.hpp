#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/Timer.hpp"

namespace kavri::platform {

/// Carries one JSON batch to the analytics server at `host` (an HTTPS address).
class AnalyticsTransport {
public:
    virtual ~AnalyticsTransport() = default;
    virtual void send(const std::string& host, const std::string& jsonBody) = 0;
};

/// Keeps what would be sent, newest last (at most 100 batches).
class MemoryAnalyticsTransport final : public AnalyticsTransport {
public:
    struct Sent {
        std::string host;
        std::string body;
    };
    void send(const std::string& host, const std::string& jsonBody) override;
    std::vector<Sent> sent() const;

private:
    mutable std::mutex mutex_;
    std::vector<Sent> sent_;
};

struct AnalyticsConfig {
    std::string appKey;
    std::string host;
    /// Enabled features by name ("crashReporting" is the only one known).
    std::vector<std::string> features;
    /// Seconds between automatic sends of the queued events while a session runs.
    double updateSessionPeriod = 60;
    bool manualSessionHandling = false;
    std::string deviceID;
    bool resetStoredDeviceID = false;
};

/// A usage-analytics client: sessions, named events (with a segmentation map), timed events and
/// user properties, queued and sent as JSON batches to the configured host. Calls made before
/// start() are ignored. Callable from any thread.
///
/// A batch is one JSON object: "app_key", "device_id", "timestamp" (ms since 1970) and one of
/// "begin_session": true, "end_session": true with "session_duration" (s), "events" (a list of
/// {"key", "count", "timestamp", "segmentation"?, "duration"?}) or "user_details".
class AnalyticsClient {
public:
    static AnalyticsClient& shared();
    AnalyticsClient() = default;
    ~AnalyticsClient();

    /// The transport of the client (a memory transport until one is set).
    void setTransport(std::shared_ptr<AnalyticsTransport> transport);

    void start(const AnalyticsConfig& config);
    bool isStarted() const;
    void setNewDeviceID(const std::string& deviceID, bool onServer);
    std::string deviceID() const;

    void setUserProperty(const std::string& name, std::optional<std::string> value);
    void saveUserDetails();

    void beginSession();
    void endSession();
    void recordEvent(const std::string& key, const std::map<std::string, std::string>& segmentation = {});
    void startEvent(const std::string& key);
    /// Records the timed event with its duration; unknown keys are ignored.
    void endEvent(const std::string& key);
    /// Sends every queued event now.
    void flush();

    /// Events waiting to be sent.
    size_t queuedEventCount() const;
    /// At this many waiting events the queue is sent at once.
    static constexpr size_t eventsPerBatch = 10;

private:
    void sendBatch(const std::string& bodyJson);
    /// Called with mutex_ held.
    std::string batchJson(const std::string& field, nlohmann::json value,
                          std::optional<uint64_t> sessionSeconds = std::nullopt) const;
    void flushLocked(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::shared_ptr<AnalyticsTransport> transport_ = std::make_shared<MemoryAnalyticsTransport>();
    std::optional<AnalyticsConfig> config_;
    std::map<std::string, std::optional<std::string>> userProperties_;
    std::vector<nlohmann::json> queuedEvents_;
    std::map<std::string, uint64_t> timedEventStarts_;
    std::optional<uint64_t> sessionStartMillis_;
    std::shared_ptr<Timer> updateTimer_;
};

}  // namespace kavri::platform
