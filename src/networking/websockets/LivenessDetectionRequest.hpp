#pragma once

#include <cstdint>
#include <string>

#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// Asks for the liveness verdict; sent without data.
class LivenessDetectionRequest : public WebSocketRequest<EmptyPayload> {
public:
    LivenessDetectionRequest(int64_t identifier, std::string token, SessionState state);
};

}  // namespace kavri
