#include "networking/websockets/StartResponse.hpp"

namespace kavri {

StartResponse::StartResponse(std::span<const uint8_t> packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
