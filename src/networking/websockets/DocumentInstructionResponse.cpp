/*
 * Reads the dataless document-instruction reply by pairing the decoded frame with an EmptyPayload.
 */
#include "networking/websockets/DocumentInstructionResponse.hpp"

namespace kavri {

DocumentInstructionResponse::DocumentInstructionResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
