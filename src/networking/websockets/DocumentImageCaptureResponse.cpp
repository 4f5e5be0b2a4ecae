#include "networking/websockets/DocumentImageCaptureResponse.hpp"

namespace kavri {

DocumentImageCaptureResponse::DocumentImageCaptureResponse(std::span<const uint8_t> packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
