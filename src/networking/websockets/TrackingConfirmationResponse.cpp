/*
 * Reads a TRACKING_CONFIRMATION reply into an envelope whose payload is EmptyPayload, which reads
 * nothing.
 */
#include "networking/websockets/TrackingConfirmationResponse.hpp"

namespace kavri {

TrackingConfirmationResponse::TrackingConfirmationResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
