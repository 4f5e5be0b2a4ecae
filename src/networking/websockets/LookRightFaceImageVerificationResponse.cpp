/*
 * Encodes and decodes the look-right verdict as a result plus a message. map() fills both from a
 * decoded MessagePack map, packed() writes them under the same FIELD_ keys, and the response
 * constructor starts from a default-constructed payload.
 */
#include "networking/websockets/LookRightFaceImageVerificationResponse.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

LookRightFaceImageVerificationResponsePayload::LookRightFaceImageVerificationResponsePayload(bool result,
                                                                                             std::string message)
    : result(result), message(std::move(message)) {}

Bytes LookRightFaceImageVerificationResponsePayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_RESULT, result);
    encoder.add(FIELD_MESSAGE, message);
    return encoder.pack();
}

// This reads result before message, matching the order packed() writes them. Changing either
// FIELD_ constant affects both directions.
void LookRightFaceImageVerificationResponsePayload::map(const MessagePackMap& from) {
    kavri::map(result, from, FIELD_RESULT);
    kavri::map(message, from, FIELD_MESSAGE);
}

LookRightFaceImageVerificationResponse::LookRightFaceImageVerificationResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<LookRightFaceImageVerificationResponsePayload>()) {}

}  // namespace kavri
