/*
 * Declares the reply to the form request, a WebSocketResponse over EmptyPayload built from a
 * DecodedFrame.
 */
#pragma once

#include <cstdint>
#include <span>

#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The reply to SHOW_DOCUMENT_DATA_INPUT.
class ShowDocumentDataInputResponse : public WebSocketResponse<EmptyPayload> {
public:
    explicit ShowDocumentDataInputResponse(const DecodedFrame& packed);
};

}  // namespace kavri
