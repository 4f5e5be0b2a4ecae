#pragma once

#include <cstdint>
#include <string>

#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// Closes the step loop from the state PROCESSING_DATA; sent without data.
class FinishRequest : public WebSocketRequest<EmptyPayload> {
public:
    FinishRequest(int64_t identifier, std::string token);
};

}  // namespace kavri
