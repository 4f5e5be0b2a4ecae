#pragma once

#include <cstdint>
#include <string>

#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// Asks the server to compare the face with the document; sent without data.
class FaceComparisonRequest : public WebSocketRequest<EmptyPayload> {
public:
    FaceComparisonRequest(int64_t identifier, std::string token, SessionState state);
};

}  // namespace kavri
