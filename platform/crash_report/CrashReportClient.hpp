#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kavri::platform {

enum class CrashSeverity { fatal, error, warning, info, debug };
const char* crashSeverityName(CrashSeverity severity);

struct CrashBreadcrumb {
    CrashSeverity level = CrashSeverity::info;
    std::string category;
    std::string message;
    uint64_t timestampMillis = 0;
};

struct CrashUser {
    std::string userId;
    std::string username;
};

struct CrashEvent {
    CrashSeverity level = CrashSeverity::error;
    std::string message;
    std::string environment;
    std::map<std::string, std::string> extra;
    std::vector<std::string> fingerprint;
    // Filled in by the client when the event is captured:
    std::string eventId;
    uint64_t timestampMillis = 0;
    std::optional<CrashUser> user;
    std::vector<CrashBreadcrumb> breadcrumbs;
};

/// The event as the crash-report service receives it (a JSON object).
std::string crashEventJson(const CrashEvent& event);

/// Carries serialised events to the service. The endpoint is the DSN's address without its key;
/// the key travels separately.
class CrashReportTransport {
public:
    virtual ~CrashReportTransport() = default;
    virtual void send(const std::string& endpoint, const std::string& key, const std::string& jsonBody) = 0;
};

/// Keeps what would be sent, newest last (at most 100 events).
class MemoryCrashReportTransport final : public CrashReportTransport {
public:
    struct Sent {
        std::string endpoint;
        std::string key;
        std::string body;
    };
    void send(const std::string& endpoint, const std::string& key, const std::string& jsonBody) override;
    std::vector<Sent> sent() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::deque<Sent> sent_;
};

/// Breadcrumbs attached to every later event; the oldest are dropped beyond the maximum.
class CrashBreadcrumbStore {
public:
    void clear();
    void setMaxBreadcrumbs(size_t maximum);
    size_t maxBreadcrumbs() const;
    void add(CrashBreadcrumb breadcrumb);
    std::vector<CrashBreadcrumb> all() const;

private:
    mutable std::mutex mutex_;
    size_t maximum_ = 100;
    std::deque<CrashBreadcrumb> breadcrumbs_;
};

/// A crash-report client: events with severity, environment, extra data and fingerprint, a
/// breadcrumb trail and a user, sent through a transport to the address of a DSN of the form
/// "https://KEY@host[:port]/PROJECT".
class CrashReportClient {
public:
    /// Fails (nullptr, with `error` set) for a DSN that is not of that form.
    static std::shared_ptr<CrashReportClient> create(const std::string& dsn, std::string& error);

    /// The process-wide client; empty until set.
    static std::shared_ptr<CrashReportClient> shared();
    static void setShared(std::shared_ptr<CrashReportClient> client);

    /// The transport of clients created from now on (a memory transport until one is set).
    static std::shared_ptr<CrashReportTransport> defaultTransport();
    static void setDefaultTransport(std::shared_ptr<CrashReportTransport> transport);

    /// Reports an unhandled exception or std::terminate as a fatal event before the process ends.
    /// Fails when the client has no transport.
    bool startCrashHandler(std::string& error);

    CrashBreadcrumbStore& breadcrumbs() { return breadcrumbs_; }
    void setUser(std::optional<CrashUser> user);
    std::optional<CrashUser> user() const;
    /// Sets the user's name; false when the client has no user.
    bool setUserName(const std::string& name);

    /// Stamps the event (id, time, user, breadcrumbs) and sends it.
    void capture(CrashEvent event);

    const std::string& endpoint() const { return endpoint_; }

private:
    CrashReportClient(std::string endpoint, std::string key, std::shared_ptr<CrashReportTransport> transport);

    const std::string endpoint_;
    const std::string key_;
    const std::shared_ptr<CrashReportTransport> transport_;
    CrashBreadcrumbStore breadcrumbs_;
    mutable std::mutex mutex_;
    std::optional<CrashUser> user_;
    uint64_t nextEventNumber_ = 1;
};

}  // namespace kavri::platform
