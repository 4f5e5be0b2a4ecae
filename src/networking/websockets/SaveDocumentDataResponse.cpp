#include "networking/websockets/SaveDocumentDataResponse.hpp"

namespace kavri {

SaveDocumentDataResponse::SaveDocumentDataResponse(std::span<const uint8_t> packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
