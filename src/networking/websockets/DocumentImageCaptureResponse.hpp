#pragma once

#include <cstdint>
#include <span>

#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The reply to DOCUMENT_IMAGE_CAPTURE.
class DocumentImageCaptureResponse : public WebSocketResponse<EmptyPayload> {
public:
    explicit DocumentImageCaptureResponse(std::span<const uint8_t> packed);
};

}  // namespace kavri
