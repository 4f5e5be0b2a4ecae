#pragma once

#include "platform/analytics/AnalyticsClient.hpp"

namespace kavri::platform {

/// Posts each batch as JSON to the host's "analytics/batch" address over HTTPS, on a worker
/// thread. A failed post is dropped: analytics never hold the session up.
class HttpsAnalyticsTransport final : public AnalyticsTransport {
public:
    void send(const std::string& host, const std::string& jsonBody) override;
    /// The address a batch for `host` goes to.
    static std::string batchUrl(const std::string& host);
};

}  // namespace kavri::platform
