/*
 * Decodes the reply to an additional-document page. Its payload holds the server's image id, read
 * from and packed under "image_id".
 */
#include "networking/websockets/AddDocumentImageCaptureResponse.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

AddDocumentImageCaptureResponsePayload::AddDocumentImageCaptureResponsePayload(int64_t imageId) : imageId(imageId) {}

Bytes AddDocumentImageCaptureResponsePayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_IMAGEID, imageId);
    return encoder.pack();
}

// Uses the same key as packed(), so both directions agree on FIELD_IMAGEID.
void AddDocumentImageCaptureResponsePayload::map(const MessagePackMap& from) {
    kavri::map(imageId, from, FIELD_IMAGEID);
}

// Hands the frame and a default payload, with imageId 0, to WebSocketResponse.
AddDocumentImageCaptureResponse::AddDocumentImageCaptureResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<AddDocumentImageCaptureResponsePayload>()) {}

}  // namespace kavri
