#pragma once

#include <cstdint>
#include <string>

#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// Opens the step loop; sent in the state START without data.
class StartRequest : public WebSocketRequest<EmptyPayload> {
public:
    StartRequest(int64_t identifier, std::string token);
};

}  // namespace kavri
