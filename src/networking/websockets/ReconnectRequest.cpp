/*
 * Builds the RECONNECT request, which sends SessionState::NONE and an EmptyPayload regardless of
 * the caller's state.
 */
#include "networking/websockets/ReconnectRequest.hpp"

namespace kavri {

ReconnectRequest::ReconnectRequest(int64_t identifier, std::string token)
    : WebSocketRequest(identifier, Command::RECONNECT, std::move(token), std::make_shared<EmptyPayload>(),
                       SessionState::NONE) {}

}  // namespace kavri
