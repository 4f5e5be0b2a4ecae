#include "networking/websockets/OcrConfirmationResponse.hpp"

namespace kavri {

OcrConfirmationResponse::OcrConfirmationResponse(std::span<const uint8_t> packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
