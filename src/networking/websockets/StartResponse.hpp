#pragma once

#include <cstdint>
#include <span>

#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The reply to START; only its "version" is used, to compare protocol versions.
class StartResponse : public WebSocketResponse<EmptyPayload> {
public:
    explicit StartResponse(const DecodedFrame& packed);
};

}  // namespace kavri
