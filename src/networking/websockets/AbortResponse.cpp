/*
 * Decodes the reply to ABORT, with an empty payload because it carries no data.
 */
#include "networking/websockets/AbortResponse.hpp"

namespace kavri {

AbortResponse::AbortResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
