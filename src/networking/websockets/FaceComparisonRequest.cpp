/*
 * Builds the COMPARISON request, which sends only the identifier, token and session state with an
 * EmptyPayload.
 */
#include "networking/websockets/FaceComparisonRequest.hpp"

namespace kavri {

FaceComparisonRequest::FaceComparisonRequest(int64_t identifier, std::string token, SessionState state)
    : WebSocketRequest(identifier, Command::COMPARISON, std::move(token), std::make_shared<EmptyPayload>(), state) {}

}  // namespace kavri
