/*
 * Builds the RECONNECT reply with an EmptyPayload.
 */
#include "networking/websockets/ReconnectResponse.hpp"

namespace kavri {

ReconnectResponse::ReconnectResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
