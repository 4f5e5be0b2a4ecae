/*
 * Encodes and decodes the liveness verdict, a single result flag. map() reads it from a decoded
 * map, packed() writes it under the same key, and the response begins with a payload whose result
 * is false.
 */
#include "networking/websockets/LivenessDetectionResponse.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

LivenessDetectionResponsePayload::LivenessDetectionResponsePayload(bool result) : result(result) {}

Bytes LivenessDetectionResponsePayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_RESULT, result);
    return encoder.pack();
}

void LivenessDetectionResponsePayload::map(const MessagePackMap& from) {
    kavri::map(result, from, FIELD_RESULT);
}

LivenessDetectionResponse::LivenessDetectionResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<LivenessDetectionResponsePayload>()) {}

}  // namespace kavri
