#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace kavri {

/// The reply of the ident-information call and of the cancel call. Reading never fails: a key
/// that is missing or holds another JSON type leaves its field at the default.
class InfoResponse {
public:
    InfoResponse() = default;
    /// From the parsed reply object.
    explicit InfoResponse(const nlohmann::json& json);

    int64_t id = 0;
    std::string shortName;
    /// The "settings" object, whole.
    nlohmann::json settings = nlohmann::json::object();
    std::string sessionKey;
    /// "isdraxion" of the settings object.
    bool isDraxion = false;
};

}  // namespace kavri
