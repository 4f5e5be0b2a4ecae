#include "networking/websockets/StartComponentResponse.hpp"

namespace kavri {

StartComponentResponse::StartComponentResponse(std::span<const uint8_t> packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
