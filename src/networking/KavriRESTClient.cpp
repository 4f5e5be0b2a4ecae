/*
 * Implements the REST calls of the preparation phase over a pluggable transport. Each public call
 * joins the endpoint's REST or resource base with percent-encoded path segments and serialises a
 * JSON body. It hands both to send, which fills an HttpRequest with the JSON content type and the
 * class's timeout and size limits. The transport's response callback runs off the main queue and
 * turns the response into a reply object there. It returns a closure that passes the reply to the
 * caller's success or failure handler. Only getResources chains a second request, and it does so
 * through a copy of the client.
 */
#include "networking/KavriRESTClient.hpp"

#include <memory>

#include "networking/rest/StartIdentRequest.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/network/HttpClient.hpp"
#include "platform/network/NetworkSettings.hpp"

namespace kavri {

namespace {

// Values from outside (tokens, short names, session keys) each stay one segment of the path.
constexpr auto pathSegment = &platform::URL::percentEncodePathSegment;

// The transport given, else HTTPS.
KavriRESTClient::Transport orHttps(KavriRESTClient::Transport via) {
    // An empty std::function means no transport was given, and HttpClient::performAndPrepare is
    // used instead.
    return via ? std::move(via) : KavriRESTClient::Transport(&platform::HttpClient::performAndPrepare);
}

}  // namespace

std::string KavriRESTClient::defaultStartCallToken() {
    return platform::NetworkSettings::startCallToken();
}

KavriRESTClient::KavriRESTClient(Transport via)
    : startCallToken(defaultStartCallToken()), transport(orHttps(std::move(via))) {}

KavriRESTClient::KavriRESTClient(const KavriEndpoint& endpoint, Transport via)
    : startCallToken(defaultStartCallToken()),
      rootURL(endpoint.api),
      secondRootURL(endpoint.ai),
      transport(orHttps(std::move(via))) {}

std::optional<std::string> KavriRESTClient::serialise(const nlohmann::json& body) {
    try {
        return body.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<nlohmann::json> KavriRESTClient::replyObject(long status, const std::string& body) {
    if (status < 200 || status > 299) return std::nullopt;
    // With exceptions off, parse returns a discarded value for bad JSON instead of throwing.
    // Arrays and scalars are rejected as well.
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    return json;
}

void KavriRESTClient::send(const std::string& url, const std::string& method, std::string body,
                           std::vector<std::pair<std::string, std::string>> extraHeaders,
                           std::function<void(std::optional<nlohmann::json>)> done) const {
    platform::HttpRequest request;
    request.method = method;
    request.url = url;
    request.headers.emplace_back("Content-Type", "application/json");
    for (auto& header : extraHeaders) request.headers.push_back(std::move(header));
    request.body = std::move(body);
    request.stallTimeoutSeconds = timeoutSeconds;
    request.totalTimeoutSeconds = totalTimeoutSeconds;
    request.maxBodyBytes = maxReplyBytes;
    transport(std::move(request), [done = std::move(done)](platform::HttpResponse response) -> std::function<void()> {
        // Parsing happens here, off the main queue. An incomplete transfer yields nothing,
        // whatever its status. The shared_ptr lets every copy of the returned std::function share
        // one parsed reply, which the call then moves out.
        auto reply = std::make_shared<std::optional<nlohmann::json>>(
            response.completed ? replyObject(response.status, response.body) : std::nullopt);
        return [done, reply] { done(std::move(*reply)); };
    });
}

void KavriRESTClient::getInfo(const std::string& ident, InfoClosure success, InfoClosure failure) const {
    // For example, ident "ABC-DEFGH" gives <REST base>api/v1/ABC-DEFGH. The segment encoding keeps
    // a "/" inside the ident from adding a path level.
    send(rootURL + "api/" + "v1" + "/" + pathSegment(ident), "GET", {}, {},
         [success = std::move(success), failure = std::move(failure)](std::optional<nlohmann::json> reply) {
             if (!reply) return failure(std::nullopt);
             success(InfoResponse(*reply));
         });
}

void KavriRESTClient::startIdent(const std::string& ident, const std::string& shortname, const ClientInfo& clientInfo,
                                 BaseClosure success, BaseClosure failure) const {
    StartIdentRequest startRequest;
    startRequest.clientInfo = clientInfo;
    startRequest.token = startCallToken;
    auto body = serialise(startRequest.encode());
    // A body that cannot be serialised fails at once, on the caller's thread, and no transfer
    // starts.
    if (!body) return failure(std::nullopt);
    send(rootURL + "api/" + "v1" + "/" + pathSegment(shortname) + "/" + "identifications" + "/" + pathSegment(ident) +
             "/" + "start",
         "POST", std::move(*body), {},
         [success = std::move(success), failure = std::move(failure)](std::optional<nlohmann::json> reply) {
             if (!reply) return failure(std::nullopt);
             success(BaseResponse(*reply));
         });
}

void KavriRESTClient::cancelIdent(const std::string& ident, const std::string& shortname, InfoClosure success,
                                  InfoClosure failure) const {
    // The body is a one-member object whose key and value are both empty.
    auto body = serialise({{"", ""}});
    if (!body) return failure(std::nullopt);
    send(
        rootURL + "api/" + "v1" + "/" + pathSegment(shortname) + "/identifications/" + pathSegment(ident) + "/canceled",
        "POST", std::move(*body), {},
        [success = std::move(success), failure = std::move(failure)](std::optional<nlohmann::json> reply) {
            if (!reply) return failure(std::nullopt);
            success(InfoResponse(*reply));
        });
}

void KavriRESTClient::getResources(const std::string& sessionKey, const std::string& languageCode, bool fallbackCall,
                                   DictionarySuccess success, Failure failure) const {
    auto body = serialise({{"language", languageCode}, {"session.key", sessionKey}});
    if (!body) return failure();
    // The retry needs the client after this call returned; it only copies the bases and token.
    auto self = std::make_shared<KavriRESTClient>(*this);
    send(secondRootURL + "api/" + "v1" + "/" + "resources", "POST", std::move(*body), {},
         [self, sessionKey, fallbackCall, success = std::move(success),
          failure = std::move(failure)](std::optional<nlohmann::json> reply) mutable {
             if (!reply) return failure();
             auto messages = reply->find("messages");
             // Success needs "messages" to be an object with at least minimumMessageCount (60)
             // members. For example, 59 members fall through to the retry.
             if (messages != reply->end() && messages->is_object() && messages->size() >= minimumMessageCount) {
                 return success(std::move(*reply));
             }
             // The retry never retries itself, so at most two requests are sent.
             if (fallbackCall) return failure();
             // The second request asks in English, is marked as the fallback and reuses the
             // caller's closures.
             self->getResources(sessionKey, "en", true, std::move(success), std::move(failure));
         });
}

void KavriRESTClient::getMessages(const std::string& languageCode, DictionarySuccess success, Failure failure) const {
    // Accept-Language lists the requested language and then "en", for example "de,en".
    send(rootURL + "assets/messages.json", "GET", {}, {{"Accept-Language", languageCode + "," + "en"}},
         [success = std::move(success), failure = std::move(failure)](std::optional<nlohmann::json> reply) {
             if (!reply) return failure();
             success(std::move(*reply));
         });
}

std::string KavriRESTClient::buildFontURL(const std::string& sessionKey, const std::string& fontType) const {
    // Built on the resource base, not on the REST base.
    return secondRootURL + "api/" + "v1" + "/resources/" + pathSegment(sessionKey) + "/font/" + pathSegment(fontType);
}

}  // namespace kavri
