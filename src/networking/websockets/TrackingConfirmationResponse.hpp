/*
 * Declares the reply type for TRACKING_CONFIRMATION, built from a decoded frame with a payload
 * that carries no data.
 */
#pragma once

#include <cstdint>
#include <span>

#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The reply to TRACKING_CONFIRMATION.
class TrackingConfirmationResponse : public WebSocketResponse<EmptyPayload> {
public:
    explicit TrackingConfirmationResponse(const DecodedFrame& packed);
};

}  // namespace kavri
