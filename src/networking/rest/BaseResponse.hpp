#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace kavri {

/// The reply of the start call. Reading never fails: a key that is missing or holds another
/// JSON type leaves its field at the default.
class BaseResponse {
public:
    BaseResponse() = default;
    /// From the parsed reply object.
    explicit BaseResponse(const nlohmann::json& json);

    int64_t id = 0;
    std::string shortName;
    /// The session's WebSocket token; empty means the start failed.
    std::string sessionKey;
};

}  // namespace kavri
