/*
 * Reads the dataless FINISH_DOCUMENT_COMPONENT reply by pairing the decoded frame with an
 * EmptyPayload.
 */
#include "networking/websockets/FinishDocumentComponentResponse.hpp"

namespace kavri {

FinishDocumentComponentResponse::FinishDocumentComponentResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
