/*
 * Encodes and decodes the look-left verdict as a result plus a message. map() fills both from a
 * decoded MessagePack map, packed() writes them under the same FIELD_ keys, and the response
 * constructor starts from a default-constructed payload.
 */
#include "networking/websockets/LookLeftFaceImageVerificationResponse.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

LookLeftFaceImageVerificationResponsePayload::LookLeftFaceImageVerificationResponsePayload(bool result,
                                                                                           std::string message)
    : result(result), message(std::move(message)) {}

Bytes LookLeftFaceImageVerificationResponsePayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_RESULT, result);
    encoder.add(FIELD_MESSAGE, message);
    return encoder.pack();
}

// This reads result before message, matching the order packed() writes them. Changing either
// FIELD_ constant affects both directions.
void LookLeftFaceImageVerificationResponsePayload::map(const MessagePackMap& from) {
    kavri::map(result, from, FIELD_RESULT);
    kavri::map(message, from, FIELD_MESSAGE);
}

LookLeftFaceImageVerificationResponse::LookLeftFaceImageVerificationResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<LookLeftFaceImageVerificationResponsePayload>()) {}

}  // namespace kavri
