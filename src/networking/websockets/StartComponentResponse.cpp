/*
 * Builds the START_COMPONENT reply, handing the base an EmptyPayload.
 */
#include "networking/websockets/StartComponentResponse.hpp"

namespace kavri {

StartComponentResponse::StartComponentResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
