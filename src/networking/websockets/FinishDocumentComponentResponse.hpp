#pragma once

#include <cstdint>
#include <span>

#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The reply to FINISH_DOCUMENT_COMPONENT.
class FinishDocumentComponentResponse : public WebSocketResponse<EmptyPayload> {
public:
    explicit FinishDocumentComponentResponse(std::span<const uint8_t> packed);
};

}  // namespace kavri
