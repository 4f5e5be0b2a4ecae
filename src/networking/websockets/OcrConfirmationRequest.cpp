/*
 * Builds the OCR_CONFIRMATION request, whose payload packs one boolean under the confirmed key.
 */
#include "networking/websockets/OcrConfirmationRequest.hpp"

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

OcrConfirmationRequestPayload::OcrConfirmationRequestPayload(bool confirmed) : confirmed(confirmed) {}

Bytes OcrConfirmationRequestPayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_CONFIRMED, confirmed);
    return encoder.pack();
}

// The token is moved, so the caller's string is consumed, and the payload is made fresh from the
// flag.
OcrConfirmationRequest::OcrConfirmationRequest(int64_t identifier, std::string token, SessionState state,
                                               bool confirmed)
    : WebSocketRequest(identifier, Command::OCR_CONFIRMATION, std::move(token),
                       std::make_shared<OcrConfirmationRequestPayload>(confirmed), state) {}

}  // namespace kavri
