/*
 * Runs one blocking HTTPS transfer per call on its own libcurl easy handle, and offers two
 * wrappers that run it on the global queue. performNow builds the header and connect-to lists,
 * sets the options, streams the body through a size-capped sink and turns any libcurl failure into
 * an error text with an empty body. Trust comes from NetworkSettings through a callback run before
 * each TLS handshake, and the connect-to list is read from the same settings at the start of each
 * transfer.
 */
#include "platform/network/HttpClient.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/network/NetworkSettings.hpp"

namespace kavri::platform {
namespace {

// curl_global_init must run before any handle exists and must not run on several threads at once;
// the once flag lets every transfer call this first.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lives for one transfer: body refers to the response's own string, and overflowed tells a refused
// chunk apart from any other write failure.
struct BodySink {
    std::string& body;
    size_t limit;
    bool overflowed = false;
};

// Receives the body after libcurl has undone any content coding, so the limit holds for what
// is kept in memory, not for what crossed the wire. Returning less than offered ends the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* userData) {
    auto* sink = static_cast<BodySink*>(userData);
    const size_t length = size * count;
    // body never grows past limit, so the subtraction cannot wrap: with a limit of 16 and 10 bytes
    // kept, a chunk of 8 exceeds the 6 left and ends the transfer.
    if (length > sink->limit - sink->body.size()) {
        sink->overflowed = true;
        return 0;
    }
    sink->body.append(data, length);
    return length;
}

// Called by libcurl before the TLS handshake: installs the shared trust store (libcurl itself is
// told to load no CA file, so that the system store is not parsed again for every transfer).
CURLcode addTrust(CURL*, void* sslContext, void*) {
    return NetworkSettings::shared().configureTrust(static_cast<SSL_CTX*>(sslContext)) ? CURLE_OK
                                                                                       : CURLE_SSL_CACERT_BADFILE;
}

// Frees both lists on every return path of performNow; libcurl uses the lists without copying
// them, so they must stay alive through curl_easy_perform.
struct CurlLists {
    curl_slist* headers = nullptr;
    curl_slist* connectTo = nullptr;
    ~CurlLists() {
        curl_slist_free_all(headers);
        curl_slist_free_all(connectTo);
    }
};

}  // namespace

HttpResponse HttpClient::performNow(const HttpRequest& request) {
    initialiseCurlOnce();
    HttpResponse response;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        response.error = "cannot create a transfer";
        return response;
    }
    CURL* handle = curl.get();
    CurlLists lists;
    for (const auto& [name, value] : request.headers) {
        lists.headers = curl_slist_append(lists.headers, (name + ": " + value).c_str());
    }
    // An empty "Expect:" keeps libcurl from waiting for a 100-continue before large bodies.
    lists.headers = curl_slist_append(lists.headers, "Expect:");
    for (const auto& [host, target] : NetworkSettings::shared().connectTargets()) {
        // The empty source port makes the redirect apply to connections to this host on any port,
        // while TLS still checks the original host name.
        std::string entry = host + "::" + target.address + ":" + std::to_string(target.port);
        lists.connectTo = curl_slist_append(lists.connectTo, entry.c_str());
    }

    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // libcurl must not use signals for its timeouts here, since transfers run on several threads
    // at once.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &addTrust);
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, request.stallTimeoutSeconds);
    // With the next option: a rate below one byte per second for stallTimeoutSeconds ends the
    // transfer.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, request.stallTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, request.totalTimeoutSeconds);
    // An announced length above the limit ends the transfer before any of the body is read.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, lists.headers);
    if (lists.connectTo != nullptr) curl_easy_setopt(handle, CURLOPT_CONNECT_TO, lists.connectTo);
    if (request.method == "POST") {
        // Setting the body makes the transfer a POST.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // CURLOPT_POSTFIELDS does not copy the data, so request.body must stay unchanged until
        // curl_easy_perform returns.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    } else if (request.method == "GET") {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &appendBody);
    BodySink sink{response.body, request.maxBodyBytes};
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);

    CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        response.error = sink.overflowed || result == CURLE_FILESIZE_EXCEEDED
                             ? "body larger than " + std::to_string(request.maxBodyBytes) + " bytes"
                             : curl_easy_strerror(result);
        response.body.clear();
        return response;
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    // Status 0 means no HTTP response code was read even though libcurl reported success.
    response.completed = response.status != 0;
    return response;
}

void HttpClient::performAndPrepare(HttpRequest request, std::function<std::function<void()>(HttpResponse)> prepare) {
    DispatchQueue::global().async([request = std::move(request), prepare = std::move(prepare)] {
        // prepare runs here on the global queue; only a non-empty function it returns is posted to
        // the main queue.
        auto finish = prepare(performNow(request));
        if (finish) DispatchQueue::main().async(std::move(finish));
    });
}

void HttpClient::perform(HttpRequest request, std::function<void(HttpResponse)> completion) {
    performAndPrepare(std::move(request),
                      [completion = std::move(completion)](HttpResponse response) -> std::function<void()> {
                          if (!completion) return nullptr;
                          // Copies of this std::function share one response through the shared
                          // pointer instead of duplicating the body; the call moves it out into
                          // completion. An empty completion posts nothing.
                          return [completion, response = std::make_shared<HttpResponse>(std::move(response))] {
                              completion(std::move(*response));
                          };
                      });
}

}  // namespace kavri::platform
