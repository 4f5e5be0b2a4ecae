/*
 * Declares the reply type for the full document image: a WebSocketResponse over EmptyPayload,
 * since it carries no data of its own.
 */
#pragma once

#include <cstdint>
#include <span>

#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The reply to DOCUMENT_IMAGE_CAPTURE.
class DocumentImageCaptureResponse : public WebSocketResponse<EmptyPayload> {
public:
    explicit DocumentImageCaptureResponse(const DecodedFrame& packed);
};

}  // namespace kavri
