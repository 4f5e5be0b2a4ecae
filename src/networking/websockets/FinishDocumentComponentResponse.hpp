/*
 * Declares the dataless reply type for ending a document component, constructed from a
 * DecodedFrame.
 */
#pragma once

#include <cstdint>
#include <span>

#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The reply to FINISH_DOCUMENT_COMPONENT.
class FinishDocumentComponentResponse : public WebSocketResponse<EmptyPayload> {
public:
    explicit FinishDocumentComponentResponse(const DecodedFrame& packed);
};

}  // namespace kavri
