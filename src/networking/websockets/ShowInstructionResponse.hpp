#pragma once

#include <cstdint>
#include <span>

#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The reply to SHOW_INSTRUCTION.
class ShowInstructionResponse : public WebSocketResponse<EmptyPayload> {
public:
    explicit ShowInstructionResponse(const DecodedFrame& packed);
};

}  // namespace kavri
