/*
 * Reads the error form from a frame's decoded map; a frame with no map leaves every field at its
 * default, so isError() is false.
 */
#include "networking/websockets/core/ErrorWebSocketResponse.hpp"

#include "networking/websockets/core/KeyMappable.hpp"

namespace kavri {

ErrorWebSocketResponse::ErrorWebSocketResponse(const DecodedFrame& packed) {
    const auto& object = packed.object();
    if (!object) return;
    kavri::map(error, *object, FIELD_ERROR);
    kavri::map(nextState, *object, FIELD_NEXT_STATE);
    kavri::map(feedbackMessages, *object, FIELD_FEEDBACK_MESSAGES);
}

}  // namespace kavri
