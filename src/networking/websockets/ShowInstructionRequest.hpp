#pragma once

#include <cstdint>
#include <string>

#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// Proceeds from an instruction screen; sent without data.
class ShowInstructionRequest : public WebSocketRequest<EmptyPayload> {
public:
    ShowInstructionRequest(int64_t identifier, std::string token, SessionState state);
};

}  // namespace kavri
