/*
 * Encodes and decodes the frontal-face verdict as a result plus a message. map() fills both from a
 * decoded MessagePack map, packed() writes them under the same keys, and the response constructor
 * starts from a blank payload.
 */
#include "networking/websockets/FrontalFaceImageVerificationResponse.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

FrontalFaceImageVerificationResponsePayload::FrontalFaceImageVerificationResponsePayload(bool result,
                                                                                         std::string message)
    : result(result), message(std::move(message)) {}

Bytes FrontalFaceImageVerificationResponsePayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_RESULT, result);
    encoder.add(FIELD_MESSAGE, message);
    return encoder.pack();
}

// This reads the same two keys that packed() writes, in the same order. Changing a FIELD_ constant
// changes both directions at once.
void FrontalFaceImageVerificationResponsePayload::map(const MessagePackMap& from) {
    kavri::map(result, from, FIELD_RESULT);
    kavri::map(message, from, FIELD_MESSAGE);
}

FrontalFaceImageVerificationResponse::FrontalFaceImageVerificationResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<FrontalFaceImageVerificationResponsePayload>()) {}

}  // namespace kavri
