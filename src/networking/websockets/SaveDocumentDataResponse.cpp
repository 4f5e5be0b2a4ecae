/*
 * Builds the SUBMIT_DOCUMENT_DATA_INPUT reply with an EmptyPayload.
 */
#include "networking/websockets/SaveDocumentDataResponse.hpp"

namespace kavri {

SaveDocumentDataResponse::SaveDocumentDataResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
