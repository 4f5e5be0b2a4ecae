#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "networking/rest/ClientInfo.hpp"

namespace kavri {

/// The body of the start call: the device description (left out when there is none) and the
/// start-call token.
class StartIdentRequest {
public:
    std::optional<ClientInfo> clientInfo;
    std::string token;

    /// The record as a JSON object.
    nlohmann::json encode() const;
};

}  // namespace kavri
