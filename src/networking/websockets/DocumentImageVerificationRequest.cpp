/*
 * Packs a document image, with optional corner points, into a DOCUMENT_IMAGE_VERIFICATION request.
 * The constructor moves the corners pointer and the image bytes into a new payload, and packed()
 * turns that payload into MessagePack bytes with the corners first.
 */
#include "networking/websockets/DocumentImageVerificationRequest.hpp"

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

DocumentImageVerificationRequestPayload::DocumentImageVerificationRequestPayload(std::shared_ptr<Corners> corners,
                                                                                 Bytes documentImage)
    : corners(std::move(corners)), documentImage(std::move(documentImage)) {}

Bytes DocumentImageVerificationRequestPayload::packed() const {
    MessagePackEncoder encoder;
    // Corners are sent only when the pointer is set and isEmpty() is false. A null argument
    // overrides the default Corners, so the null check keeps a null pointer from being
    // dereferenced.
    if (corners && !corners->isEmpty()) encoder.add(FIELD_CORNERS, *corners);
    encoder.add(FIELD_DOCUMENTIMAGE, documentImage);
    return encoder.pack();
}

DocumentImageVerificationRequest::DocumentImageVerificationRequest(int64_t identifier, std::string token,
                                                                   SessionState state, std::shared_ptr<Corners> corners,
                                                                   Bytes documentImage)
    : WebSocketRequest(
          identifier, Command::DOCUMENT_IMAGE_VERIFICATION, std::move(token),
          std::make_shared<DocumentImageVerificationRequestPayload>(std::move(corners), std::move(documentImage)),
          state) {}

}  // namespace kavri
