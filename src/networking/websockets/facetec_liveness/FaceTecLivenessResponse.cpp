/*
 * Holds the server's liveness verdict, a boolean result and a message, and converts it to and from
 * MessagePack. The response constructor gives WebSocketResponse the decoded frame and a default
 * payload, and map reads the same two keys that packed writes.
 */
#include "networking/websockets/facetec_liveness/FaceTecLivenessResponse.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

FaceTecLivenessResponsePayload::FaceTecLivenessResponsePayload(bool result, std::string message)
    : result(result), message(std::move(message)) {}

Bytes FaceTecLivenessResponsePayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_RESULT, result);
    encoder.add(FIELD_MESSAGE, message);
    return encoder.pack();
}

void FaceTecLivenessResponsePayload::map(const MessagePackMap& from) {
    kavri::map(result, from, FIELD_RESULT);
    kavri::map(message, from, FIELD_MESSAGE);
}

FaceTecLivenessResponse::FaceTecLivenessResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<FaceTecLivenessResponsePayload>()) {}

}  // namespace kavri
