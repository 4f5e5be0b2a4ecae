#pragma once

#include <cstdint>
#include <string>

#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// Resumes the step loop after the channel was reconnected; sent in the state NONE without data.
class ReconnectRequest : public WebSocketRequest<EmptyPayload> {
public:
    ReconnectRequest(int64_t identifier, std::string token);
};

}  // namespace kavri
