#include "networking/websockets/FinishDocumentComponentResponse.hpp"

namespace kavri {

FinishDocumentComponentResponse::FinishDocumentComponentResponse(std::span<const uint8_t> packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
