#pragma once

#include <cstdint>
#include <string>

#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// Starts a document component; sent without data.
class StartDocumentComponentRequest : public WebSocketRequest<EmptyPayload> {
public:
    StartDocumentComponentRequest(int64_t identifier, std::string token, SessionState state);
};

}  // namespace kavri
