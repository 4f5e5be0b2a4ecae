/*
 * Packs and fills the security-feature verdict, a single boolean under the "security" key. The
 * response constructor gives the base a default payload whose verdict starts false.
 */
#include "networking/websockets/SecurityFeatureResponse.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

SecurityFeatureResponsePayload::SecurityFeatureResponsePayload(bool security) : security(security) {}

Bytes SecurityFeatureResponsePayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_SECURITY, security);
    return encoder.pack();
}

void SecurityFeatureResponsePayload::map(const MessagePackMap& from) {
    // Reads the verdict from the same key packed() writes.
    kavri::map(security, from, FIELD_SECURITY);
}

SecurityFeatureResponse::SecurityFeatureResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<SecurityFeatureResponsePayload>()) {}

}  // namespace kavri
