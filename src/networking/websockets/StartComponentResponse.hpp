#pragma once

#include <cstdint>
#include <span>

#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The reply to START_COMPONENT.
class StartComponentResponse : public WebSocketResponse<EmptyPayload> {
public:
    explicit StartComponentResponse(const DecodedFrame& packed);
};

}  // namespace kavri
