/*
 * Decodes the document-image verdict into result and message. Unlike the similar verdict payloads,
 * this one defines map() but no packed().
 */
#include "networking/websockets/FaceDocumentImageVerificationResponse.hpp"

#include "networking/websockets/core/KeyMappable.hpp"

namespace kavri {

FaceDocumentImageVerificationResponsePayload::FaceDocumentImageVerificationResponsePayload(bool result,
                                                                                           std::string message)
    : result(result), message(std::move(message)) {}

// This uses the same keys as DocumentImageVerificationResponsePayload, and reads result before
// message.
void FaceDocumentImageVerificationResponsePayload::map(const MessagePackMap& from) {
    kavri::map(result, from, FIELD_RESULT);
    kavri::map(message, from, FIELD_MESSAGE);
}

FaceDocumentImageVerificationResponse::FaceDocumentImageVerificationResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<FaceDocumentImageVerificationResponsePayload>()) {}

}  // namespace kavri
