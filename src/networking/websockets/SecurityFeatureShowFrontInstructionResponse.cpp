/*
 * Packs and fills the instruction reply's payload, one countdown in whole seconds. Both directions
 * use the single FIELD_TIMEOUTSECONDS constant, so editing it changes the key for reading and
 * writing alike.
 */
#include "networking/websockets/SecurityFeatureShowFrontInstructionResponse.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

SecurityFeatureShowFrontInstructionResponsePayload::SecurityFeatureShowFrontInstructionResponsePayload(
    int64_t timeoutSeconds)
    : timeoutSeconds(timeoutSeconds) {}

Bytes SecurityFeatureShowFrontInstructionResponsePayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_TIMEOUTSECONDS, timeoutSeconds);
    return encoder.pack();
}

void SecurityFeatureShowFrontInstructionResponsePayload::map(const MessagePackMap& from) {
    kavri::map(timeoutSeconds, from, FIELD_TIMEOUTSECONDS);
}

// The base gets a payload whose countdown is 0 until mapped.
SecurityFeatureShowFrontInstructionResponse::SecurityFeatureShowFrontInstructionResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<SecurityFeatureShowFrontInstructionResponsePayload>()) {}

}  // namespace kavri
