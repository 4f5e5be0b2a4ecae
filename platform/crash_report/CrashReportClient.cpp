/*
 * Builds crash-report events, serialises them to JSON and hands them to a transport, with a
 * bounded in-memory transport and breadcrumb store. A client is made from a DSN by create(), which
 * splits it into an events endpoint and a key and binds the current default transport. capture()
 * stamps an event with an id, the user, the time and the stored breadcrumbs before sending.
 * Process-wide state (the shared client, the default transport, the terminate hook) sits behind
 * one mutex, and the terminate hook reports through whatever client is shared when it fires.
 */
#include "platform/crash_report/CrashReportClient.hpp"

#include <atomic>
#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <regex>

#include "platform/dispatch/Clock.hpp"

namespace kavri::platform {

const char* crashSeverityName(CrashSeverity severity) {
    switch (severity) {
        case CrashSeverity::fatal: return "fatal";
        case CrashSeverity::error: return "error";
        case CrashSeverity::warning: return "warning";
        case CrashSeverity::info: return "info";
        case CrashSeverity::debug: return "debug";
    }
    // Reached only for a value outside the enumerators, which is reported as an error.
    return "error";
}

std::string crashEventJson(const CrashEvent& event) {
    nlohmann::json json;
    json["event_id"] = event.eventId;
    json["timestamp"] = event.timestampMillis;
    json["level"] = crashSeverityName(event.level);
    json["message"] = event.message;
    json["environment"] = event.environment;
    json["extra"] = event.extra;
    json["fingerprint"] = event.fingerprint;
    // The "user" key is written only when a user is set.
    if (event.user) json["user"] = {{"id", event.user->userId}, {"username", event.user->username}};
    // "breadcrumbs" is always present, as an empty array when there are none.
    auto& breadcrumbs = json["breadcrumbs"] = nlohmann::json::array();
    for (const auto& crumb : event.breadcrumbs) {
        breadcrumbs.push_back({{"level", crashSeverityName(crumb.level)},
                               {"category", crumb.category},
                               {"message", crumb.message},
                               {"timestamp", crumb.timestampMillis}});
    }
    // With the replace handler, strings that are not valid UTF-8 get U+FFFD in place of the bad
    // bytes instead of making dump() throw.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void MemoryCrashReportTransport::send(const std::string& endpoint, const std::string& key,
                                      const std::string& jsonBody) {
    std::lock_guard lock(mutex_);
    sent_.push_back({endpoint, key, jsonBody});
    // Keeps at most 100 entries: the 101st send drops the oldest.
    if (sent_.size() > 100) sent_.pop_front();
}

std::vector<MemoryCrashReportTransport::Sent> MemoryCrashReportTransport::sent() const {
    std::lock_guard lock(mutex_);
    return {sent_.begin(), sent_.end()};
}

void MemoryCrashReportTransport::clear() {
    std::lock_guard lock(mutex_);
    sent_.clear();
}

void CrashBreadcrumbStore::clear() {
    std::lock_guard lock(mutex_);
    breadcrumbs_.clear();
}

// Lowering the maximum trims the oldest breadcrumbs at once, not at the next add().
void CrashBreadcrumbStore::setMaxBreadcrumbs(size_t maximum) {
    std::lock_guard lock(mutex_);
    maximum_ = maximum;
    while (breadcrumbs_.size() > maximum_) breadcrumbs_.pop_front();
}

size_t CrashBreadcrumbStore::maxBreadcrumbs() const {
    std::lock_guard lock(mutex_);
    return maximum_;
}

void CrashBreadcrumbStore::add(CrashBreadcrumb breadcrumb) {
    // A zero timestamp means "now"; it is stamped before taking the lock.
    if (breadcrumb.timestampMillis == 0) breadcrumb.timestampMillis = wallClockMillis();
    std::lock_guard lock(mutex_);
    // A maximum of 0 keeps no breadcrumbs at all.
    if (maximum_ == 0) return;
    breadcrumbs_.push_back(std::move(breadcrumb));
    while (breadcrumbs_.size() > maximum_) breadcrumbs_.pop_front();
}

std::vector<CrashBreadcrumb> CrashBreadcrumbStore::all() const {
    std::lock_guard lock(mutex_);
    return {breadcrumbs_.begin(), breadcrumbs_.end()};
}

namespace {
std::mutex& staticsMutex() {
    static std::mutex mutex;
    return mutex;
}
// Function-local statics are built on first use, so they exist whatever the order of static
// initialisation.
std::shared_ptr<CrashReportClient>& sharedSlot() {
    static std::shared_ptr<CrashReportClient> client;
    return client;
}
std::shared_ptr<CrashReportTransport>& transportSlot() {
    static std::shared_ptr<CrashReportTransport> transport = std::make_shared<MemoryCrashReportTransport>();
    return transport;
}
// Set once by startCrashHandler() and chained after the report.
std::terminate_handler previousTerminateHandler = nullptr;

[[noreturn]] void reportTerminate() {
    if (auto client = CrashReportClient::shared()) {
        CrashEvent event;
        event.level = CrashSeverity::fatal;
        event.message = "terminate called";
        // The current exception is rethrown only to read its what(); a non-standard exception
        // keeps the generic message.
        if (auto current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& exception) {
                event.message = std::string("unhandled exception: ") + exception.what();
            } catch (...) {
                event.message = "unhandled exception";
            }
        }
        client->capture(std::move(event));
    }
    if (previousTerminateHandler) previousTerminateHandler();
    // Aborts even when there is no previous handler or it returns, since a terminate handler must
    // not return.
    std::abort();
}
}  // namespace

std::shared_ptr<CrashReportClient> CrashReportClient::create(const std::string& dsn, std::string& error) {
    static const std::regex form(R"(^(https?)://([^@/\s]+)@([^/@\s]+)/([A-Za-z0-9_.-]+)/?$)");
    std::smatch match;
    if (!std::regex_match(dsn, match, form)) {
        error = "Invalid DSN: expected https://KEY@host/PROJECT";
        return nullptr;
    }
    std::string endpoint = match[1].str() + "://" + match[3].str() + "/api/" + match[4].str() + "/events";
    // The constructor is private, so make_shared cannot reach it. The default transport is read
    // once here: a later setDefaultTransport() leaves this client's transport as it is.
    return std::shared_ptr<CrashReportClient>(new CrashReportClient(endpoint, match[2].str(), defaultTransport()));
}

CrashReportClient::CrashReportClient(std::string endpoint, std::string key,
                                     std::shared_ptr<CrashReportTransport> transport)
    : endpoint_(std::move(endpoint)), key_(std::move(key)), transport_(std::move(transport)) {}

std::shared_ptr<CrashReportClient> CrashReportClient::shared() {
    std::lock_guard lock(staticsMutex());
    return sharedSlot();
}

void CrashReportClient::setShared(std::shared_ptr<CrashReportClient> client) {
    std::lock_guard lock(staticsMutex());
    sharedSlot() = std::move(client);
}

std::shared_ptr<CrashReportTransport> CrashReportClient::defaultTransport() {
    std::lock_guard lock(staticsMutex());
    return transportSlot();
}

void CrashReportClient::setDefaultTransport(std::shared_ptr<CrashReportTransport> transport) {
    std::lock_guard lock(staticsMutex());
    transportSlot() = std::move(transport);
}

bool CrashReportClient::startCrashHandler(std::string& error) {
    if (!transport_) {
        error = "Crash handler needs a transport";
        return false;
    }
    static std::once_flag installed;
    // The hook is installed only once per process, however many clients call this.
    std::call_once(installed, [] { previousTerminateHandler = std::set_terminate(reportTerminate); });
    return true;
}

void CrashReportClient::setUser(std::optional<CrashUser> user) {
    std::lock_guard lock(mutex_);
    user_ = std::move(user);
}

std::optional<CrashUser> CrashReportClient::user() const {
    std::lock_guard lock(mutex_);
    return user_;
}

bool CrashReportClient::setUserName(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (!user_) return false;
    user_->username = name;
    return true;
}

void CrashReportClient::capture(CrashEvent event) {
    {
        // Only the id and the user are taken under the lock. The breadcrumb store has its own
        // lock, and the send happens with no lock held.
        std::lock_guard lock(mutex_);
        char id[32];
        // Sixteen zero-padded hex digits from a counter that starts at 1, so the first event is
        // "0000000000000001".
        std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(nextEventNumber_++));
        event.eventId = id;
        event.user = user_;
    }
    // Any timestamp the caller set is overwritten.
    event.timestampMillis = wallClockMillis();
    event.breadcrumbs = breadcrumbs_.all();
    if (transport_) transport_->send(endpoint_, key_, crashEventJson(event));
}

}  // namespace kavri::platform
