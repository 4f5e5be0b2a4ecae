/*
 * Builds the LIVE_DETECTION request, which sends only the identifier, token and session state with
 * an EmptyPayload.
 */
#include "networking/websockets/LivenessDetectionRequest.hpp"

namespace kavri {

LivenessDetectionRequest::LivenessDetectionRequest(int64_t identifier, std::string token, SessionState state)
    : WebSocketRequest(identifier, Command::LIVE_DETECTION, std::move(token), std::make_shared<EmptyPayload>(), state) {
}

}  // namespace kavri
