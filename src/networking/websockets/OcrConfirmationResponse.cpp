/*
 * Builds the OCR confirmation reply, giving the base an EmptyPayload.
 */
#include "networking/websockets/OcrConfirmationResponse.hpp"

namespace kavri {

OcrConfirmationResponse::OcrConfirmationResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
