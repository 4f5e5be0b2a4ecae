#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "networking/KavriEndpoint.hpp"
#include "networking/rest/BaseResponse.hpp"
#include "networking/rest/ClientInfo.hpp"
#include "networking/rest/InfoResponse.hpp"
#include "platform/network/HttpClient.hpp"

namespace kavri {

/// The HTTPS calls of the preparation phase. Each call runs one transfer on a worker thread,
/// parses the reply there and calls exactly one of its closures on the main queue; only a body
/// that cannot be built fails at once, on the calling thread. A reply fails when the transfer
/// fails (no progress for `timeoutSeconds`, longer than `totalTimeoutSeconds` in all, a decoded
/// body above `maxReplyBytes`, a redirect), its status is outside 200-299 or its body is not a
/// JSON object. Failures carry no detail; callers log.
class KavriRESTClient {
public:
    using InfoClosure = std::function<void(std::optional<InfoResponse>)>;
    using BaseClosure = std::function<void(std::optional<BaseResponse>)>;
    using DictionarySuccess = std::function<void(std::optional<nlohmann::json>)>;
    using Failure = std::function<void()>;
    /// How a request travels: the transfer runs off the main queue, hands its response to the
    /// second argument there and runs what that returns on the main queue. HTTPS
    /// (HttpClient::performAndPrepare) unless another is given; tests record the requests.
    using Transport =
        std::function<void(platform::HttpRequest, std::function<std::function<void()>(platform::HttpResponse)>)>;

    /// A placeholder with empty bases.
    explicit KavriRESTClient(Transport via = {});
    explicit KavriRESTClient(const KavriEndpoint& endpoint, Transport via = {});

    /// The "token" of the start call's body: the build's value, or KAVRI_START_CALL_TOKEN from
    /// the environment when set.
    std::string startCallToken;
    static std::string defaultStartCallToken();

    void getInfo(const std::string& ident, InfoClosure success, InfoClosure failure) const;
    void startIdent(const std::string& ident, const std::string& shortname, const ClientInfo& clientInfo,
                    BaseClosure success, BaseClosure failure) const;
    void cancelIdent(const std::string& ident, const std::string& shortname, InfoClosure success,
                     InfoClosure failure) const;
    /// Accepts a reply whose "messages" object has at least 60 members; otherwise asks once more
    /// in "en" (unless this already is that retry) and fails if that does not help.
    void getResources(const std::string& sessionKey, const std::string& languageCode, bool fallbackCall,
                      DictionarySuccess success, Failure failure) const;
    void getMessages(const std::string& languageCode, DictionarySuccess success, Failure failure) const;
    /// The address of a font face of the session, both values percent-encoded as path segments;
    /// no network access.
    std::string buildFontURL(const std::string& sessionKey, const std::string& fontType) const;

    /// The reply object of a finished transfer: nothing unless the status is 200 to 299 and the
    /// body is a JSON object.
    static std::optional<nlohmann::json> replyObject(long status, const std::string& body);

    static constexpr long timeoutSeconds = 60;
    static constexpr long totalTimeoutSeconds = 120;
    /// The resources reply, the largest, carries the texts and inline animations: a few hundred kB.
    static constexpr size_t maxReplyBytes = 16 * 1024 * 1024;
    static constexpr size_t minimumMessageCount = 60;

private:
    /// Sends one request, parses the reply on the transfer's worker thread and hands the reply
    /// object (or nothing) to `done` on the main queue.
    void send(const std::string& url, const std::string& method, std::string body,
              std::vector<std::pair<std::string, std::string>> extraHeaders,
              std::function<void(std::optional<nlohmann::json>)> done) const;
    /// A JSON body, or nothing when it cannot be serialised (text that is not UTF-8).
    static std::optional<std::string> serialise(const nlohmann::json& body);

    std::string rootURL;
    std::string secondRootURL;
    Transport transport;
};

}  // namespace kavri
