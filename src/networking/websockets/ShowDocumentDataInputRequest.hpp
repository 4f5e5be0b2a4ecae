#pragma once

#include <cstdint>
#include <string>

#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// Asks for the data-input form; sent without data.
class ShowDocumentDataInputRequest : public WebSocketRequest<EmptyPayload> {
public:
    ShowDocumentDataInputRequest(int64_t identifier, std::string token, SessionState state);
};

}  // namespace kavri
