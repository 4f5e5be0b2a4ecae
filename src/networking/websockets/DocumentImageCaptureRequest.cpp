/*
 * Builds the request for the full document image. Its payload packs the optional corners and the
 * image bytes. The request pairs that payload with the command DOCUMENT_IMAGE_CAPTURE and the
 * caller's state.
 */
#include "networking/websockets/DocumentImageCaptureRequest.hpp"

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

DocumentImageCaptureRequestPayload::DocumentImageCaptureRequestPayload(std::shared_ptr<Corners> corners,
                                                                       Bytes documentImage)
    : corners(std::move(corners)), documentImage(std::move(documentImage)) {}

Bytes DocumentImageCaptureRequestPayload::packed() const {
    MessagePackEncoder encoder;
    // A null pointer or empty corners leaves the key out.
    if (corners && !corners->isEmpty()) encoder.add(FIELD_CORNERS, *corners);
    // FIELD_DOCUMENTIMAGE here is "image", not the "document_image" of the additional-document
    // request.
    encoder.add(FIELD_DOCUMENTIMAGE, documentImage);
    return encoder.pack();
}

// Corners and image are moved into the payload; the state comes from the caller.
DocumentImageCaptureRequest::DocumentImageCaptureRequest(int64_t identifier, std::string token, SessionState state,
                                                         std::shared_ptr<Corners> corners, Bytes documentImage)
    : WebSocketRequest(
          identifier, Command::DOCUMENT_IMAGE_CAPTURE, std::move(token),
          std::make_shared<DocumentImageCaptureRequestPayload>(std::move(corners), std::move(documentImage)), state) {}

}  // namespace kavri
