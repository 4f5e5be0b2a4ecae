#pragma once

#include <cstdint>
#include <span>

#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The reply to RECONNECT.
class ReconnectResponse : public WebSocketResponse<EmptyPayload> {
public:
    explicit ReconnectResponse(const DecodedFrame& packed);
};

}  // namespace kavri
