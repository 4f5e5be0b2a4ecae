/*
 * Encodes and decodes the single result flag of the comparison reply. map() reads it from a
 * decoded map, packed() writes it under the same key, and the response starts from a payload whose
 * result is false.
 */
#include "networking/websockets/FaceComparisonResponse.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

FaceComparisonResponsePayload::FaceComparisonResponsePayload(bool result) : result(result) {}

Bytes FaceComparisonResponsePayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_RESULT, result);
    return encoder.pack();
}

void FaceComparisonResponsePayload::map(const MessagePackMap& from) {
    kavri::map(result, from, FIELD_RESULT);
}

FaceComparisonResponse::FaceComparisonResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<FaceComparisonResponsePayload>()) {}

}  // namespace kavri
