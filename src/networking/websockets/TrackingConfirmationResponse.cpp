#include "networking/websockets/TrackingConfirmationResponse.hpp"

namespace kavri {

TrackingConfirmationResponse::TrackingConfirmationResponse(std::span<const uint8_t> packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
