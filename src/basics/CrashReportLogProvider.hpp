#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "basics/ExternalLogProvider.hpp"
#include "platform/crash_report/CrashReportClient.hpp"

namespace kavri {

/// The external log provider over the crash-report client. Creating it makes a client for the
/// DSN the process-wide shared client and starts its crash handler; when that fails the shared
/// client is cleared, so events and breadcrumbs never reach an earlier session's client.
class CrashReportLogProvider final : public ExternalLogProvider {
public:
    explicit CrashReportLogProvider(const std::string& url);

    void setTag(const std::string& name, const std::string& value) override;
    void setEnvironment(const std::string& value) override;
    void setFingerprint(const std::vector<std::string>& value) override;
    void d(const std::string& message) override;
    void e(const std::string& message) override;
    void w(const std::string& message) override;
    void i(const std::string& message) override;
    void setUserId(const std::string& value) override;
    void setUserName(const std::string& value) override;
    /// Begins a fresh breadcrumb trail of at most 1000 entries.
    void start() override;
    void remember(const std::string& category, const std::string& message, ExternalLogLevel level) override;

    std::map<std::string, std::string> tags() const;
    std::string environment() const;
    std::vector<std::string> fingerprint() const;

    static constexpr size_t kMaxBreadcrumbs = 1000;

private:
    void send(const std::string& message, platform::CrashSeverity level);

    mutable std::mutex mutex_;
    std::map<std::string, std::string> tags_;
    std::string environment_;
    std::vector<std::string> fingerprint_{"1"};
};

}  // namespace kavri
