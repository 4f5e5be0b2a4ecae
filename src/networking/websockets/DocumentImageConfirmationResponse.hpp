/*
 * Declares the reply type for image confirmation as a WebSocketResponse over EmptyPayload, built
 * from a DecodedFrame.
 */
#pragma once

#include <cstdint>
#include <span>

#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The reply to DOCUMENT_IMAGE_CONFIRMATION.
class DocumentImageConfirmationResponse : public WebSocketResponse<EmptyPayload> {
public:
    explicit DocumentImageConfirmationResponse(const DecodedFrame& packed);
};

}  // namespace kavri
