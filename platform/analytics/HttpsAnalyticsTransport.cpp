/*
 * Turns each analytics batch into a JSON POST to the host's batch address and passes no
 * completion, so the reply is never examined.
 */
#include "platform/analytics/HttpsAnalyticsTransport.hpp"

#include "platform/network/HttpClient.hpp"

namespace kavri::platform {

std::string HttpsAnalyticsTransport::batchUrl(const std::string& host) {
    return host + (!host.empty() && host.back() == '/' ? "" : "/") + "analytics/batch";
}

void HttpsAnalyticsTransport::send(const std::string& host, const std::string& jsonBody) {
    HttpRequest request;
    request.method = "POST";
    request.url = batchUrl(host);
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = jsonBody;
    HttpClient::perform(std::move(request), nullptr);
}

}  // namespace kavri::platform
