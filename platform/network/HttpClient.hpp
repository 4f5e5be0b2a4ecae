#pragma once

#include <cstddef>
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
    /// A transfer fails after this many seconds without any progress (connecting included).
    long stallTimeoutSeconds = 60;
    /// The transfer fails once it has taken this many seconds in all, however steadily a slow
    /// peer keeps sending.
    long totalTimeoutSeconds = 120;
    /// The transfer fails as soon as the body, after any content coding is undone, grows beyond
    /// this many bytes: a small compressed reply can inflate to gigabytes.
    size_t maxBodyBytes = 16 * 1024 * 1024;
};

struct HttpResponse {
    /// False for any transport failure (no connection, TLS refused, truncated body, stall).
    bool completed = false;
    long status = 0;
    std::string body;
    /// The transport's own description of a failure, for diagnostics only.
    std::string error;
};

/// HTTPS transfers over libcurl: one easy handle per transfer, HTTPS only, TLS 1.2 at least,
/// verification of chain and host name always on with the trust and connect-to overrides of
/// NetworkSettings, compressed replies accepted, no "Expect: 100-continue". Redirects are not
/// followed: every address the framework calls is known, and a 3xx answer is handed back like
/// any other status, so a peer cannot send a call on to another host.
class HttpClient {
public:
    /// Runs the transfer on the global queue and calls `completion` on the main queue.
    static void perform(HttpRequest request, std::function<void(HttpResponse)> completion);
    /// Runs the transfer on the global queue, hands the response to `prepare` there (to parse or
    /// decode it off the main queue) and runs what `prepare` returns on the main queue.
    static void performAndPrepare(HttpRequest request, std::function<std::function<void()>(HttpResponse)> prepare);
    /// Runs the transfer on the calling thread.
    static HttpResponse performNow(const HttpRequest& request);
};

}  // namespace kavri::platform
