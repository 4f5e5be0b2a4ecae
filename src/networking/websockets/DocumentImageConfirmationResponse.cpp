/*
 * Reads the dataless DOCUMENT_IMAGE_CONFIRMATION reply by pairing the decoded frame with an
 * EmptyPayload.
 */
#include "networking/websockets/DocumentImageConfirmationResponse.hpp"

namespace kavri {

DocumentImageConfirmationResponse::DocumentImageConfirmationResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
