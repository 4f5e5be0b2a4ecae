/*
 * Builds the SECURITY_FEATURE request and packs its payload: image bytes, corners only when set
 * and non-empty, and a double timestamp.
 */
#include "networking/websockets/SecurityFeatureRequest.hpp"

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

SecurityFeatureRequestPayload::SecurityFeatureRequestPayload(Bytes image, std::shared_ptr<Corners> corners,
                                                             double timestamp)
    : image(std::move(image)), corners(std::move(corners)), timestamp(timestamp) {}

Bytes SecurityFeatureRequestPayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_IMAGE, image);
    // Same rule as the OCR request: a null pointer or empty corners drop the key entirely.
    if (corners && !corners->isEmpty()) encoder.add(FIELD_CORNERS, *corners);
    // Written as a double, so any fractional part of the timestamp survives packing.
    encoder.add(FIELD_TIMESTAMP, timestamp);
    return encoder.pack();
}

// The timestamp comes from the caller; nothing here reads the clock. Image and corners are moved
// into the payload.
SecurityFeatureRequest::SecurityFeatureRequest(int64_t identifier, std::string token, SessionState state, Bytes image,
                                               std::shared_ptr<Corners> corners, double timestamp)
    : WebSocketRequest(identifier, Command::SECURITY_FEATURE, std::move(token),
                       std::make_shared<SecurityFeatureRequestPayload>(std::move(image), std::move(corners), timestamp),
                       state) {}

}  // namespace kavri
