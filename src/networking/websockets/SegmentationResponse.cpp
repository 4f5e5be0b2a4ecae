/*
 * Packs and fills the segmentation reply, a shared Corners object under the "corners" key.
 */
#include "networking/websockets/SegmentationResponse.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

SegmentationResponsePayload::SegmentationResponsePayload(std::shared_ptr<Corners> corners)
    : corners(std::move(corners)) {}

Bytes SegmentationResponsePayload::packed() const {
    MessagePackEncoder encoder;
    // Unlike the requests, empty corners are still written here; only a null pointer drops the
    // key.
    if (corners) encoder.add(FIELD_CORNERS, *corners);
    return encoder.pack();
}

void SegmentationResponsePayload::map(const MessagePackMap& from) {
    // Null corners make this a no-op; otherwise Corners fills itself from the map.
    if (corners) corners->map(from, FIELD_CORNERS);
}

SegmentationResponse::SegmentationResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<SegmentationResponsePayload>()) {}

}  // namespace kavri
