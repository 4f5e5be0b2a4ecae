#include "networking/websockets/ShowDocumentDataInputResponse.hpp"

namespace kavri {

ShowDocumentDataInputResponse::ShowDocumentDataInputResponse(std::span<const uint8_t> packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
