/*
 * Builds the SHOW_DOCUMENT_DATA_INPUT request with an EmptyPayload, using the caller's session
 * state and moving its token.
 */
#include "networking/websockets/ShowDocumentDataInputRequest.hpp"

namespace kavri {

ShowDocumentDataInputRequest::ShowDocumentDataInputRequest(int64_t identifier, std::string token, SessionState state)
    : WebSocketRequest(identifier, Command::SHOW_DOCUMENT_DATA_INPUT, std::move(token),
                       std::make_shared<EmptyPayload>(), state) {}

}  // namespace kavri
