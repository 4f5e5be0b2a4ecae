#pragma once

#include "platform/crash_report/CrashReportClient.hpp"

namespace kavri::platform {

/// Posts each event as JSON to the client's events address over HTTPS, on a worker thread, with
/// the key in the "X-Crash-Report-Key" header (never in the address, which gets logged). A
/// failed post is dropped.
class HttpsCrashReportTransport final : public CrashReportTransport {
public:
    void send(const std::string& endpoint, const std::string& key, const std::string& jsonBody) override;
};

}  // namespace kavri::platform
