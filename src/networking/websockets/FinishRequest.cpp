/*
 * Builds the FINISH request with an EmptyPayload and a session state fixed to PROCESSING_DATA, so
 * callers pass only the identifier and token.
 */
#include "networking/websockets/FinishRequest.hpp"

namespace kavri {

FinishRequest::FinishRequest(int64_t identifier, std::string token)
    : WebSocketRequest(identifier, Command::FINISH, std::move(token), std::make_shared<EmptyPayload>(),
                       SessionState::PROCESSING_DATA) {}

}  // namespace kavri
