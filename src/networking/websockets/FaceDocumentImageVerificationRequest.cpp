/*
 * Packs a document image with optional corners under DOCUMENT_IMAGE_VERIFICATION. It uses the same
 * command and keys as DocumentImageVerificationRequest, but writes the image before the corners.
 * The constructor moves both values into a new payload.
 */
#include "networking/websockets/FaceDocumentImageVerificationRequest.hpp"

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

FaceDocumentImageVerificationRequestPayload::FaceDocumentImageVerificationRequestPayload(
    Bytes image, std::shared_ptr<Corners> corners)
    : image(std::move(image)), corners(std::move(corners)) {}

Bytes FaceDocumentImageVerificationRequestPayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_DOCUMENT_IMAGE, image);
    // Corners are skipped when the pointer is null or isEmpty() is true. A null argument replaces
    // the default Corners, so this check is what prevents a null dereference.
    if (corners && !corners->isEmpty()) encoder.add(FIELD_CORNERS, *corners);
    return encoder.pack();
}

FaceDocumentImageVerificationRequest::FaceDocumentImageVerificationRequest(int64_t identifier, std::string token,
                                                                           SessionState state, Bytes image,
                                                                           std::shared_ptr<Corners> corners)
    : WebSocketRequest(
          identifier, Command::DOCUMENT_IMAGE_VERIFICATION, std::move(token),
          std::make_shared<FaceDocumentImageVerificationRequestPayload>(std::move(image), std::move(corners)), state) {}

}  // namespace kavri
