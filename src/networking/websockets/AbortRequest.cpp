/*
 * Builds an ABORT request with the caller's id and token, an empty payload and always the state
 * NONE.
 */
#include "networking/websockets/AbortRequest.hpp"

namespace kavri {

AbortRequest::AbortRequest(int64_t identifier, std::string token)
    : WebSocketRequest(identifier, Command::ABORT, std::move(token), std::make_shared<EmptyPayload>(),
                       SessionState::NONE) {}

}  // namespace kavri
