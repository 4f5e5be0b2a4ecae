/*
 * Decodes the reply to DOCUMENT_IMAGE_CAPTURE with an empty payload, because the reply carries no
 * fields.
 */
#include "networking/websockets/DocumentImageCaptureResponse.hpp"

namespace kavri {

DocumentImageCaptureResponse::DocumentImageCaptureResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
