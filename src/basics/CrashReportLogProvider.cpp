/*
 * Adapts the external log provider interface to the process-wide crash-report client. The
 * constructor installs and starts that client; the level methods build one event each, copying
 * tags, environment and fingerprint under the provider's mutex, while breadcrumbs, user details
 * and the trail reset go straight to whichever client is shared at call time, doing nothing when
 * none is.
 */
#include "basics/CrashReportLogProvider.hpp"

#include <cstdio>

#include "platform/crash_report/CrashReportClient.hpp"

namespace kavri {

using platform::CrashReportClient;
using platform::CrashSeverity;

namespace {
CrashSeverity severityOf(ExternalLogLevel level) {
    switch (level) {
        case ExternalLogLevel::error: return CrashSeverity::error;
        case ExternalLogLevel::warning: return CrashSeverity::warning;
        case ExternalLogLevel::info: return CrashSeverity::info;
    }
    // Reached only for a value outside the enumerators, for example one made by a cast.
    return CrashSeverity::info;
}

}  // namespace

CrashReportLogProvider::CrashReportLogProvider(const std::string& url) {
    std::string error;
    auto client = CrashReportClient::create(url, error);
    // The client is shared before its crash handler starts; a null client from a failed create
    // clears the shared slot here already.
    CrashReportClient::setShared(client);
    if (client && client->startCrashHandler(error)) return;
    // A client that cannot report crashes is not kept either.
    CrashReportClient::setShared(nullptr);
    // The failure text from create or startCrashHandler is printed on standard output.
    std::printf("%s\n", error.c_str());
    std::fflush(stdout);
}

void CrashReportLogProvider::setTag(const std::string& name, const std::string& value) {
    std::lock_guard lock(mutex_);
    tags_[name] = value;
}

void CrashReportLogProvider::setEnvironment(const std::string& value) {
    std::lock_guard lock(mutex_);
    environment_ = value;
}

void CrashReportLogProvider::setFingerprint(const std::vector<std::string>& value) {
    std::lock_guard lock(mutex_);
    fingerprint_ = value;
}

void CrashReportLogProvider::d(const std::string& message) {
    send(message, CrashSeverity::debug);
}
void CrashReportLogProvider::e(const std::string& message) {
    send(message, CrashSeverity::error);
}
void CrashReportLogProvider::w(const std::string& message) {
    send(message, CrashSeverity::warning);
}
void CrashReportLogProvider::i(const std::string& message) {
    send(message, CrashSeverity::info);
}

void CrashReportLogProvider::setUserId(const std::string& value) {
    // Only the id is set; the second CrashUser field is left empty.
    if (auto client = CrashReportClient::shared()) client->setUser(platform::CrashUser{value, ""});
}

void CrashReportLogProvider::setUserName(const std::string& value) {
    if (auto client = CrashReportClient::shared()) client->setUserName(value);
}

void CrashReportLogProvider::start() {
    if (auto client = CrashReportClient::shared()) {
        client->breadcrumbs().clear();
        // Clearing first discards any earlier trail before the cap is applied.
        client->breadcrumbs().setMaxBreadcrumbs(kMaxBreadcrumbs);
    }
}

void CrashReportLogProvider::remember(const std::string& category, const std::string& message, ExternalLogLevel level) {
    if (auto client = CrashReportClient::shared()) {
        client->breadcrumbs().add(platform::CrashBreadcrumb{severityOf(level), category, message, 0});
    }
}

std::map<std::string, std::string> CrashReportLogProvider::tags() const {
    std::lock_guard lock(mutex_);
    return tags_;
}

std::string CrashReportLogProvider::environment() const {
    std::lock_guard lock(mutex_);
    return environment_;
}

std::vector<std::string> CrashReportLogProvider::fingerprint() const {
    std::lock_guard lock(mutex_);
    return fingerprint_;
}

void CrashReportLogProvider::send(const std::string& message, CrashSeverity level) {
    auto client = CrashReportClient::shared();
    if (!client) return;
    platform::CrashEvent event;
    event.level = level;
    event.message = message;
    {
        std::lock_guard lock(mutex_);
        event.environment = environment_;
        event.extra = tags_;
        event.fingerprint = fingerprint_;
    }
    client->capture(std::move(event));
}

}  // namespace kavri
