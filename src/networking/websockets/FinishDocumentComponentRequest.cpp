/*
 * Builds the FINISH_DOCUMENT_COMPONENT request with an EmptyPayload. Unlike FinishRequest, the
 * caller supplies the session state.
 */
#include "networking/websockets/FinishDocumentComponentRequest.hpp"

namespace kavri {

FinishDocumentComponentRequest::FinishDocumentComponentRequest(int64_t identifier, std::string token,
                                                               SessionState state)
    : WebSocketRequest(identifier, Command::FINISH_DOCUMENT_COMPONENT, std::move(token),
                       std::make_shared<EmptyPayload>(), state) {}

}  // namespace kavri
