/*
 * Reads a START reply into an envelope whose payload is EmptyPayload.
 */
#include "networking/websockets/StartResponse.hpp"

namespace kavri {

StartResponse::StartResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
