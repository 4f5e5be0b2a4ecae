/*
 * Builds a classification request. Its payload packs the optional corners, the number of verdicts
 * wanted under "top", and the picture under "image". The request pairs that payload with the
 * command CLASSIFICATION and the caller's state.
 */
#include "networking/websockets/ClassificationRequest.hpp"

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

ClassificationRequestPayload::ClassificationRequestPayload(std::shared_ptr<Corners> corners, int64_t top, Bytes image)
    : corners(std::move(corners)), top(top), image(std::move(image)) {}

Bytes ClassificationRequestPayload::packed() const {
    MessagePackEncoder encoder;
    // A null pointer or empty corners leaves the key out entirely, rather than sending an empty
    // set of corners.
    if (corners && !corners->isEmpty()) encoder.add(FIELD_CORNERS, *corners);
    // "top" and "image" are always written, even when 0 or empty.
    encoder.add(FIELD_TOP, top);
    encoder.add(FIELD_IMAGE, image);
    return encoder.pack();
}

// Both the corners pointer and the image are moved into the payload.
ClassificationRequest::ClassificationRequest(int64_t identifier, std::string token, SessionState state,
                                             std::shared_ptr<Corners> corners, int64_t top, Bytes image)
    : WebSocketRequest(identifier, Command::CLASSIFICATION, std::move(token),
                       std::make_shared<ClassificationRequestPayload>(std::move(corners), top, std::move(image)),
                       state) {}

}  // namespace kavri
