#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kavri::platform {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    /// Added in order; a name may stand more than once.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    /// A transfer fails after this many seconds without any progress (connecting included);
    /// there is no limit on the total time.
    long stallTimeoutSeconds = 60;
    /// When above 0, the transfer fails once it has taken this many seconds in all, however
    /// steadily a slow peer keeps sending.
    long totalTimeoutSeconds = 0;
};

struct HttpResponse {
    /// False for any transport failure (no connection, TLS refused, truncated body, stall).
    bool completed = false;
    long status = 0;
    std::string body;
    /// The transport's own description of a failure, for diagnostics only.
    std::string error;
};

/// HTTPS transfers over libcurl: one easy handle per transfer, HTTPS only (redirects too, and
/// only to HTTPS), verification of chain and host name always on with the trust and connect-to
/// overrides of NetworkSettings, compressed replies accepted, no "Expect: 100-continue".
class HttpClient {
public:
    /// Runs the transfer on the global queue and calls `completion` on the main queue.
    static void perform(HttpRequest request, std::function<void(HttpResponse)> completion);
    /// Runs the transfer on the calling thread.
    static HttpResponse performNow(const HttpRequest& request);
};

}  // namespace kavri::platform
