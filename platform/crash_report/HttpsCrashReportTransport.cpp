/*
 * Sends each serialised event as an HTTP POST of JSON to the endpoint, with the key in a header
 * and not in the address.
 */
#include "platform/crash_report/HttpsCrashReportTransport.hpp"

#include "platform/network/HttpClient.hpp"

namespace kavri::platform {

void HttpsCrashReportTransport::send(const std::string& endpoint, const std::string& key, const std::string& jsonBody) {
    HttpRequest request;
    request.method = "POST";
    request.url = endpoint;
    request.headers.emplace_back("Content-Type", "application/json");
    request.headers.emplace_back("X-Crash-Report-Key", key);
    request.body = jsonBody;
    // No completion is passed, so the outcome of the post is not looked at here.
    HttpClient::perform(std::move(request), nullptr);
}

}  // namespace kavri::platform
