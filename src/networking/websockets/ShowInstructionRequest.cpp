/*
 * Builds the SHOW_INSTRUCTION request with an EmptyPayload, taking the session state from the
 * caller and moving the token.
 */
#include "networking/websockets/ShowInstructionRequest.hpp"

namespace kavri {

ShowInstructionRequest::ShowInstructionRequest(int64_t identifier, std::string token, SessionState state)
    : WebSocketRequest(identifier, Command::SHOW_INSTRUCTION, std::move(token), std::make_shared<EmptyPayload>(),
                       state) {}

}  // namespace kavri
