/*
 * Reads the ident-information or cancel reply, keeping the whole settings object and deriving
 * isDraxion from it.
 */
#include "networking/rest/InfoResponse.hpp"

namespace kavri {

InfoResponse::InfoResponse(const nlohmann::json& json) {
    if (!json.is_object()) return;
    if (auto found = json.find("id"); found != json.end() && found->is_number_integer()) id = found->get<int64_t>();
    if (auto found = json.find("shortname"); found != json.end() && found->is_string()) shortName = *found;
    if (auto found = json.find("settings"); found != json.end() && found->is_object()) settings = *found;
    // The dotted name is one literal key, not a nested path.
    if (auto found = json.find("kavri.platform.sessionKey"); found != json.end() && found->is_string()) {
        sessionKey = *found;
    }
    // Reads from the stored settings, which stay an empty object when the reply has none, so
    // isDraxion then stays false.
    if (auto found = settings.find("isdraxion"); found != settings.end() && found->is_boolean()) isDraxion = *found;
}

}  // namespace kavri
