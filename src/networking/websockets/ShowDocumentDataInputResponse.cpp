/*
 * Builds the SHOW_DOCUMENT_DATA_INPUT reply, giving the base an EmptyPayload since it reads no
 * fields.
 */
#include "networking/websockets/ShowDocumentDataInputResponse.hpp"

namespace kavri {

ShowDocumentDataInputResponse::ShowDocumentDataInputResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
