#include "networking/websockets/ReconnectResponse.hpp"

namespace kavri {

ReconnectResponse::ReconnectResponse(std::span<const uint8_t> packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
