#pragma once

#include <cstdint>
#include <span>

#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The reply to SHOW_INSTRUCTION.
class ShowInstructionResponse : public WebSocketResponse<EmptyPayload> {
public:
    explicit ShowInstructionResponse(std::span<const uint8_t> packed);
};

}  // namespace kavri
