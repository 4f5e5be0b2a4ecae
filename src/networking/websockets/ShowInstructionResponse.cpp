#include "networking/websockets/ShowInstructionResponse.hpp"

namespace kavri {

ShowInstructionResponse::ShowInstructionResponse(std::span<const uint8_t> packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
