/*
 * Builds the START_COMPONENT request; only the token and the caller's session state vary, since
 * the payload is empty.
 */
#include "networking/websockets/StartComponentRequest.hpp"

namespace kavri {

StartComponentRequest::StartComponentRequest(int64_t identifier, std::string token, SessionState state)
    : WebSocketRequest(identifier, Command::START_COMPONENT, std::move(token), std::make_shared<EmptyPayload>(),
                       state) {}

}  // namespace kavri
