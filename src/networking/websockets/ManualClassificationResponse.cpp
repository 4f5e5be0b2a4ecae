/*
 * Serialises and fills the manual classification reply, whose payload holds one shared
 * ClassificationResult under the key "classification". The response constructor hands the frame
 * and a fresh default payload to WebSocketResponse.
 */
#include "networking/websockets/ManualClassificationResponse.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

ManualClassificationResponsePayload::ManualClassificationResponsePayload(
    std::shared_ptr<ClassificationResult> classification)
    : classification(std::move(classification)) {}

Bytes ManualClassificationResponsePayload::packed() const {
    MessagePackEncoder encoder;
    // A null result packs to a map without the classification key.
    if (classification) encoder.add(FIELD_CLASSIFICATION, *classification);
    return encoder.pack();
}

void ManualClassificationResponsePayload::map(const MessagePackMap& from) {
    // A null pointer makes mapping a no-op; otherwise the result reads itself from the same key.
    if (classification) classification->map(from, FIELD_CLASSIFICATION);
}

ManualClassificationResponse::ManualClassificationResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<ManualClassificationResponsePayload>()) {}

}  // namespace kavri
