/*
 * Encodes and decodes the document-image verdict. map() fills result and message from a decoded
 * MessagePack map, packed() writes them under the same keys, and the response starts from a
 * default payload.
 */
#include "networking/websockets/DocumentImageVerificationResponse.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

DocumentImageVerificationResponsePayload::DocumentImageVerificationResponsePayload(bool result, std::string message)
    : result(result), message(std::move(message)) {}

Bytes DocumentImageVerificationResponsePayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_RESULT, result);
    encoder.add(FIELD_MESSAGE, message);
    return encoder.pack();
}

// This uses the same FIELD_ constants as packed(), so renaming one of them changes both directions
// at once.
void DocumentImageVerificationResponsePayload::map(const MessagePackMap& from) {
    kavri::map(result, from, FIELD_RESULT);
    kavri::map(message, from, FIELD_MESSAGE);
}

DocumentImageVerificationResponse::DocumentImageVerificationResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<DocumentImageVerificationResponsePayload>()) {}

}  // namespace kavri
