/*
 * Builds the START request: an EmptyPayload, sent in session state START with the given token.
 */
#include "networking/websockets/StartRequest.hpp"

namespace kavri {

StartRequest::StartRequest(int64_t identifier, std::string token)
    : WebSocketRequest(identifier, Command::START, std::move(token), std::make_shared<EmptyPayload>(),
                       SessionState::START) {}

}  // namespace kavri
