#pragma once

#include <cstdint>
#include <string>

#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// Starts a component in the given state; sent without data.
class StartComponentRequest : public WebSocketRequest<EmptyPayload> {
public:
    StartComponentRequest(int64_t identifier, std::string token, SessionState state);
};

}  // namespace kavri
