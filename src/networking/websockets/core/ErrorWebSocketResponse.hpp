#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "networking/websockets/core/DecodedFrame.hpp"
#include "networking/websockets/core/SessionState.hpp"
#include "networking/websockets/data/Message.hpp"

namespace kavri {

/// The error form of a reply, which every incoming frame is read as first. A frame is an error
/// reply exactly when it carries a non-empty "error" text; anything that does not decode into a
/// map, or whose "error" is not a string, is no error reply.
class ErrorWebSocketResponse {
public:
    static constexpr std::string_view FIELD_NEXT_STATE = "next_state";
    static constexpr std::string_view FIELD_ERROR = "error";
    static constexpr std::string_view FIELD_FEEDBACK_MESSAGES = "feedbackMessages";

    explicit ErrorWebSocketResponse(const DecodedFrame& packed);

    bool isError() const { return !error.empty(); }

    std::vector<std::shared_ptr<Message>> feedbackMessages;
    SessionState nextState = SessionState::NONE;
    std::string error;
};

}  // namespace kavri
