#pragma once

#include <cstdint>
#include <string>

#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// Ends a document component; sent without data.
class FinishDocumentComponentRequest : public WebSocketRequest<EmptyPayload> {
public:
    FinishDocumentComponentRequest(int64_t identifier, std::string token, SessionState state);
};

}  // namespace kavri
