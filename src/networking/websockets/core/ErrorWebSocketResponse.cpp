#include "networking/websockets/core/ErrorWebSocketResponse.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackDecoder.hpp"

namespace kavri {

ErrorWebSocketResponse::ErrorWebSocketResponse(std::span<const uint8_t> packed) {
    MessagePackDecoder decoder(packed);
    const auto& object = decoder.getObject();
    if (!object) return;
    kavri::map(error, *object, FIELD_ERROR);
    kavri::map(nextState, *object, FIELD_NEXT_STATE);
    kavri::map(feedbackMessages, *object, FIELD_FEEDBACK_MESSAGES);
}

}  // namespace kavri
