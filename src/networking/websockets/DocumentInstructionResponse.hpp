#pragma once

#include <cstdint>
#include <span>

#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The reply to the document-instruction step.
class DocumentInstructionResponse : public WebSocketResponse<EmptyPayload> {
public:
    explicit DocumentInstructionResponse(const DecodedFrame& packed);
};

}  // namespace kavri
