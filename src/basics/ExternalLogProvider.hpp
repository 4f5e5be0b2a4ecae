#pragma once

#include <string>
#include <vector>

namespace kavri {

/// Level of a breadcrumb; maps one to one onto the crash-report severities.
enum class ExternalLogLevel { error, warning, info };

/// Receives events and breadcrumbs for a crash-report service.
class ExternalLogProvider {
public:
    virtual ~ExternalLogProvider() = default;
    virtual void setTag(const std::string& name, const std::string& value) = 0;
    virtual void setEnvironment(const std::string& value) = 0;
    virtual void setFingerprint(const std::vector<std::string>& value) = 0;
    virtual void d(const std::string& message) = 0;
    virtual void e(const std::string& message) = 0;
    virtual void w(const std::string& message) = 0;
    virtual void i(const std::string& message) = 0;
    virtual void setUserId(const std::string& value) = 0;
    virtual void setUserName(const std::string& value) = 0;
    virtual void start() = 0;
    virtual void remember(const std::string& category, const std::string& message, ExternalLogLevel level) = 0;
};

}  // namespace kavri
