/*
 * Builds the request for one page of an additional document. The payload packs the image bytes
 * under "document_image", and the request pairs it with the command
 * ADDITIONAL_DOCUMENT_IMAGE_CAPTURE and the caller's state.
 */
#include "networking/websockets/AddDocumentImageCaptureRequest.hpp"

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

AddDocumentImageCaptureRequestPayload::AddDocumentImageCaptureRequestPayload(Bytes documentImage)
    : documentImage(std::move(documentImage)) {}

// The key is added whether or not the image is empty.
Bytes AddDocumentImageCaptureRequestPayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_DOCUMENTIMAGE, documentImage);
    return encoder.pack();
}

// Unlike ABORT, the session state is the caller's, not fixed.
AddDocumentImageCaptureRequest::AddDocumentImageCaptureRequest(int64_t identifier, std::string token,
                                                               SessionState state, Bytes documentImage)
    : WebSocketRequest(identifier, Command::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE, std::move(token),
                       std::make_shared<AddDocumentImageCaptureRequestPayload>(std::move(documentImage)), state) {}

}  // namespace kavri
