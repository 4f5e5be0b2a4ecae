#pragma once

#include <cstdint>
#include <string>

#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// Proceeds from an instruction screen; sent without data.
class SendInstructionsRequest : public WebSocketRequest<EmptyPayload> {
public:
    SendInstructionsRequest(int64_t identifier, std::string token, SessionState state);
};

}  // namespace kavri
