/*
 * Builds the DOCUMENT_IMAGE_CONFIRMATION request. The constructor wraps a new payload holding the
 * image id and accept flag together with the identifier, token and session state, and packed()
 * turns that payload into MessagePack bytes.
 */
#include "networking/websockets/DocumentImageConfirmationRequest.hpp"

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

DocumentImageConfirmationRequestPayload::DocumentImageConfirmationRequestPayload(int64_t imageId, bool accept)
    : imageId(imageId), accept(accept) {}

Bytes DocumentImageConfirmationRequestPayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_IMAGEID, imageId);
    // The flag is always written, so a rejection goes out as accept false rather than being left
    // out.
    encoder.add(FIELD_ACCEPT, accept);
    return encoder.pack();
}

DocumentImageConfirmationRequest::DocumentImageConfirmationRequest(int64_t identifier, std::string token,
                                                                   SessionState state, int64_t imageId, bool accept)
    : WebSocketRequest(identifier, Command::DOCUMENT_IMAGE_CONFIRMATION, std::move(token),
                       std::make_shared<DocumentImageConfirmationRequestPayload>(imageId, accept), state) {}

}  // namespace kavri
