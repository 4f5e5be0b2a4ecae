#include "networking/websockets/DocumentImageConfirmationResponse.hpp"

namespace kavri {

DocumentImageConfirmationResponse::DocumentImageConfirmationResponse(std::span<const uint8_t> packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
