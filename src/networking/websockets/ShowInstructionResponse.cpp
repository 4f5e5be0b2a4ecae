/*
 * Builds the SHOW_INSTRUCTION reply with an EmptyPayload.
 */
#include "networking/websockets/ShowInstructionResponse.hpp"

namespace kavri {

ShowInstructionResponse::ShowInstructionResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<EmptyPayload>()) {}

}  // namespace kavri
