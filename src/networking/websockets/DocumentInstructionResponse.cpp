#include "networking/websockets/DocumentInstructionResponse.hpp"

namespace kavri {

DocumentInstructionResponse::DocumentInstructionResponse(std::span<const uint8_t> packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
