/*
 * Encodes and decodes the finished flag of the FINISH reply. map() reads it, packed() writes it
 * under the same key, and the response starts from a payload with finished set to false.
 */
#include "networking/websockets/FinishResponse.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

FinishResponsePayload::FinishResponsePayload(bool finished) : finished(finished) {}

Bytes FinishResponsePayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_FINISHED, finished);
    return encoder.pack();
}

void FinishResponsePayload::map(const MessagePackMap& from) {
    kavri::map(finished, from, FIELD_FINISHED);
}

FinishResponse::FinishResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<FinishResponsePayload>()) {}

}  // namespace kavri
