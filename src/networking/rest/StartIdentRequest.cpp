/*
 * Encodes the start call's body: "clientInfo" only when a description is set, "token" always, even
 * when empty.
 */
#include "networking/rest/StartIdentRequest.hpp"

namespace kavri {

nlohmann::json StartIdentRequest::encode() const {
    nlohmann::json json = nlohmann::json::object();
    if (clientInfo) json["clientInfo"] = clientInfo->encode();
    json["token"] = token;
    return json;
}

}  // namespace kavri
