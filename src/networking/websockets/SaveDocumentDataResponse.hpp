/*
 * Declares the reply type for submitting form answers, a WebSocketResponse with an empty payload
 * built from a DecodedFrame.
 */
#pragma once

#include <cstdint>
#include <span>

#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The reply to SUBMIT_DOCUMENT_DATA_INPUT.
class SaveDocumentDataResponse : public WebSocketResponse<EmptyPayload> {
public:
    explicit SaveDocumentDataResponse(const DecodedFrame& packed);
};

}  // namespace kavri
