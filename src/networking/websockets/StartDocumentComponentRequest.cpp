/*
 * Builds the START_DOCUMENT_COMPONENT request, an EmptyPayload message carrying only the command,
 * the moved token and the caller's session state.
 */
#include "networking/websockets/StartDocumentComponentRequest.hpp"

namespace kavri {

StartDocumentComponentRequest::StartDocumentComponentRequest(int64_t identifier, std::string token, SessionState state)
    : WebSocketRequest(identifier, Command::START_DOCUMENT_COMPONENT, std::move(token),
                       std::make_shared<EmptyPayload>(), state) {}

}  // namespace kavri
