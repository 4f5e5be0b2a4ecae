#pragma once

#include <cstdint>
#include <span>

#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The reply to ABORT.
class AbortResponse : public WebSocketResponse<EmptyPayload> {
public:
    explicit AbortResponse(const DecodedFrame& packed);
};

}  // namespace kavri
