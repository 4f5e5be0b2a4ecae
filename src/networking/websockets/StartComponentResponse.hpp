#pragma once

#include <cstdint>
#include <span>

#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The reply to START_COMPONENT.
class StartComponentResponse : public WebSocketResponse<EmptyPayload> {
public:
    explicit StartComponentResponse(std::span<const uint8_t> packed);
};

}  // namespace kavri
