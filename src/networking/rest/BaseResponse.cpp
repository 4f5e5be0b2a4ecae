/*
 * Reads the start call's reply from parsed JSON, taking id, shortname and kavriPlatformSessionKey
 * each only when present with the expected type.
 */
#include "networking/rest/BaseResponse.hpp"

namespace kavri {

BaseResponse::BaseResponse(const nlohmann::json& json) {
    // A reply that is not an object leaves every field at its default.
    if (!json.is_object()) return;
    if (auto found = json.find("id"); found != json.end() && found->is_number_integer()) id = found->get<int64_t>();
    if (auto found = json.find("shortname"); found != json.end() && found->is_string()) shortName = *found;
    if (auto found = json.find("kavriPlatformSessionKey"); found != json.end() && found->is_string()) {
        sessionKey = *found;
    }
}

}  // namespace kavri
