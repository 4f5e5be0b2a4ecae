#include "networking/websockets/AbortResponse.hpp"

namespace kavri {

AbortResponse::AbortResponse(std::span<const uint8_t> packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
