#pragma once

#include <cstdint>
#include <string>

#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// Cancels the session; sent in the state NONE without data.
class AbortRequest : public WebSocketRequest<EmptyPayload> {
public:
    AbortRequest(int64_t identifier, std::string token);
};

}  // namespace kavri
