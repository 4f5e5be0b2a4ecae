#pragma once

#include <cstdint>
#include <span>

#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The reply to OCR_CONFIRMATION.
class OcrConfirmationResponse : public WebSocketResponse<EmptyPayload> {
public:
    explicit OcrConfirmationResponse(const DecodedFrame& packed);
};

}  // namespace kavri
