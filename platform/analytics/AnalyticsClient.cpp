/*
 * Implements the analytics client. Each public call takes mutex_, checks that start() stored a
 * configuration, and then either changes state or builds a JSON batch with batchJson while still
 * locked. The lock is released before sendBatch hands the batch to the transport, because
 * std::mutex is not recursive and a transport that calls back into the client would otherwise
 * block. Events wait in queuedEvents_ until eventsPerBatch is reached, flush() runs, the session
 * timer fires, or endSession drains them ahead of its own batch.
 */
#include "platform/analytics/AnalyticsClient.hpp"

#include <nlohmann/json.hpp>

#include "platform/dispatch/Clock.hpp"

namespace kavri::platform {

using nlohmann::json;

void MemoryAnalyticsTransport::send(const std::string& host, const std::string& jsonBody) {
    std::lock_guard lock(mutex_);
    sent_.push_back({host, jsonBody});
    // A 101st batch pushes out the oldest, so at most 100 are kept and the newest stays last.
    if (sent_.size() > 100) sent_.erase(sent_.begin());
}

std::vector<MemoryAnalyticsTransport::Sent> MemoryAnalyticsTransport::sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

AnalyticsClient& AnalyticsClient::shared() {
    static AnalyticsClient client;
    return client;
}

AnalyticsClient::~AnalyticsClient() {
    // The timer's callback captures this, so it is invalidated before the client goes.
    if (updateTimer_) updateTimer_->invalidate();
}

void AnalyticsClient::setTransport(std::shared_ptr<AnalyticsTransport> transport) {
    std::lock_guard lock(mutex_);
    transport_ = std::move(transport);
}

void AnalyticsClient::start(const AnalyticsConfig& config) {
    std::lock_guard lock(mutex_);
    AnalyticsConfig stored = config;
    // A new ID is made when nothing was stored yet, on a requested reset, or when the given ID is
    // empty; otherwise a restart keeps the stored ID. Example: a first start with "" gets
    // "device-" plus the wall-clock milliseconds, and a second start with "abc" and no reset keeps
    // that generated ID, not "abc".
    if (!config_ || config.resetStoredDeviceID || stored.deviceID.empty()) {
        if (stored.deviceID.empty()) stored.deviceID = "device-" + std::to_string(wallClockMillis());
    } else {
        stored.deviceID = config_->deviceID;
    }
    config_ = std::move(stored);
}

bool AnalyticsClient::isStarted() const {
    std::lock_guard lock(mutex_);
    return config_.has_value();
}

// The second argument is ignored, and before start() nothing changes.
void AnalyticsClient::setNewDeviceID(const std::string& deviceID, bool) {
    // The previous identity's events are not merged on the server: nothing to send.
    std::lock_guard lock(mutex_);
    if (config_) config_->deviceID = deviceID;
}

std::string AnalyticsClient::deviceID() const {
    std::lock_guard lock(mutex_);
    return config_ ? config_->deviceID : std::string();
}

void AnalyticsClient::setUserProperty(const std::string& name, std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    // A nullopt value is kept and later sent as JSON null.
    if (config_) userProperties_[name] = std::move(value);
}

void AnalyticsClient::saveUserDetails() {
    std::unique_lock lock(mutex_);
    if (!config_) return;
    json custom = json::object();
    // Properties are not cleared after sending, so every save sends all of them again.
    for (const auto& [name, value] : userProperties_) custom[name] = value ? json(*value) : json(nullptr);
    auto body = batchJson("user_details", json{{"custom", custom}});
    lock.unlock();
    sendBatch(body);
}

void AnalyticsClient::beginSession() {
    std::unique_lock lock(mutex_);
    // A session already running makes a second begin a no-op.
    if (!config_ || sessionStartMillis_) return;
    sessionStartMillis_ = wallClockMillis();
    auto body = batchJson("begin_session", true);
    if (updateTimer_) updateTimer_->invalidate();
    // Any earlier timer is invalidated first, so only one repeating flush runs, every
    // updateSessionPeriod seconds.
    updateTimer_ = Timer::scheduledTimer(seconds(config_->updateSessionPeriod), true, [this](Timer&) { flush(); });
    lock.unlock();
    sendBatch(body);
}

void AnalyticsClient::endSession() {
    std::unique_lock lock(mutex_);
    if (!config_ || !sessionStartMillis_) return;
    // flushLocked always leaves the lock released, so it is taken again before the timer and
    // session state are touched.
    flushLocked(lock);
    lock.lock();
    if (updateTimer_) updateTimer_->invalidate();
    updateTimer_.reset();
    // Whole seconds, truncated: a session of 2999 ms reports 2.
    auto body = batchJson("end_session", true, (wallClockMillis() - *sessionStartMillis_) / 1000);
    sessionStartMillis_.reset();
    lock.unlock();
    sendBatch(body);
}

void AnalyticsClient::recordEvent(const std::string& key, const std::map<std::string, std::string>& segmentation) {
    std::unique_lock lock(mutex_);
    if (!config_) return;
    json event{{"key", key}, {"count", 1}, {"timestamp", wallClockMillis()}};
    if (!segmentation.empty()) event["segmentation"] = segmentation;
    queuedEvents_.push_back(std::move(event));
    // flushLocked returns unlocked; the unique_lock's destructor then does not unlock again.
    if (queuedEvents_.size() >= eventsPerBatch) flushLocked(lock);
}

void AnalyticsClient::startEvent(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (config_) timedEventStarts_[key] = wallClockMillis();
}

void AnalyticsClient::endEvent(const std::string& key) {
    std::unique_lock lock(mutex_);
    auto found = timedEventStarts_.find(key);
    // An endEvent without a matching startEvent, or one made before start(), records nothing.
    if (!config_ || found == timedEventStarts_.end()) return;
    uint64_t now = wallClockMillis();
    // Fractional seconds: 1500 ms gives 1.5. The start is erased, so a second endEvent for the
    // same key is ignored.
    double duration = static_cast<double>(now - found->second) / 1000.0;
    timedEventStarts_.erase(found);
    json event{{"key", key}, {"count", 1}, {"timestamp", now}, {"duration", duration}};
    queuedEvents_.push_back(std::move(event));
    if (queuedEvents_.size() >= eventsPerBatch) flushLocked(lock);
}

void AnalyticsClient::flush() {
    std::unique_lock lock(mutex_);
    flushLocked(lock);
}

void AnalyticsClient::flushLocked(std::unique_lock<std::mutex>& lock) {
    if (!config_ || queuedEvents_.empty()) {
        lock.unlock();
        return;
    }
    // The events are moved into the array, and clear() is needed because a moved-from vector's
    // contents are unspecified.
    auto body = batchJson("events", json(std::move(queuedEvents_)));
    queuedEvents_.clear();
    lock.unlock();
    sendBatch(body);
}

size_t AnalyticsClient::queuedEventCount() const {
    std::lock_guard lock(mutex_);
    return queuedEvents_.size();
}

std::string AnalyticsClient::batchJson(const std::string& field, nlohmann::json value,
                                       std::optional<uint64_t> sessionSeconds) const {
    // Dereferences config_ without checking it: callers hold mutex_ and have already seen it set.
    json body{{"app_key", config_->appKey}, {"device_id", config_->deviceID}, {"timestamp", wallClockMillis()}};
    body[field] = std::move(value);
    if (sessionSeconds) body["session_duration"] = *sessionSeconds;
    // Invalid UTF-8 is replaced instead of making dump throw.
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

void AnalyticsClient::sendBatch(const std::string& bodyJson) {
    std::shared_ptr<AnalyticsTransport> transport;
    std::string host;
    {
        std::lock_guard lock(mutex_);
        // The copied shared_ptr keeps the transport alive for the send even if setTransport
        // replaces it meanwhile.
        transport = transport_;
        host = config_ ? config_->host : std::string();
    }
    // With no host configured, the batch is dropped without notice.
    if (transport && !host.empty()) transport->send(host, bodyJson);
}

}  // namespace kavri::platform
