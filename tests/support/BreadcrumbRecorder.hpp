/*
 * Keeps only the breadcrumbs passed to `remember` and ignores every other provider call (tags,
 * environment, fingerprint, log lines, user, start), so a test can read back the crash-report
 * trail the code left.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "basics/ExternalLogProvider.hpp"

namespace kavri::test {

/// An external log provider that keeps the crash-report breadcrumbs as "category|message|level".
class BreadcrumbRecorder final : public ExternalLogProvider {
public:
    void setTag(const std::string&, const std::string&) override {}
    void setEnvironment(const std::string&) override {}
    void setFingerprint(const std::vector<std::string>&) override {}
    void d(const std::string&) override {}
    void e(const std::string&) override {}
    void w(const std::string&) override {}
    void i(const std::string&) override {}
    void setUserId(const std::string&) override {}
    void setUserName(const std::string&) override {}
    void start() override {}
    void remember(const std::string& category, const std::string& message, ExternalLogLevel level) override {
        // Breadcrumbs may arrive from several threads, so appends are serialised; readers of
        // `breadcrumbs` should hold `mutex` too.
        std::lock_guard lock(mutex);
        // The level is stored as its underlying integer, so a level of value 2 gives
        // "net|timeout|2".
        breadcrumbs.push_back(category + "|" + message + "|" + std::to_string(static_cast<int>(level)));
    }
    std::mutex mutex;
    std::vector<std::string> breadcrumbs;
};

}  // namespace kavri::test
