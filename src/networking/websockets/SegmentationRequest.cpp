/*
 * Builds the SEGMENTATION request, whose payload packs the two boolean options scale_back and
 * guess_orientation followed by the image bytes.
 */
#include "networking/websockets/SegmentationRequest.hpp"

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

// Arguments run options first, then the image; the request constructor below passes them in the
// same order.
SegmentationRequestPayload::SegmentationRequestPayload(bool scaleBack, bool guessOrientation, Bytes image)
    : scaleBack(scaleBack), guessOrientation(guessOrientation), image(std::move(image)) {}

Bytes SegmentationRequestPayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_SCALEBACK, scaleBack);
    encoder.add(FIELD_GUESSORIENTATION, guessOrientation);
    encoder.add(FIELD_IMAGE, image);
    return encoder.pack();
}

// Unlike the OCR and security-feature requests, no corners are sent; only the image is moved into
// the payload.
SegmentationRequest::SegmentationRequest(int64_t identifier, std::string token, SessionState state, bool scaleBack,
                                         bool guessOrientation, Bytes image)
    : WebSocketRequest(identifier, Command::SEGMENTATION, std::move(token),
                       std::make_shared<SegmentationRequestPayload>(scaleBack, guessOrientation, std::move(image)),
                       state) {}

}  // namespace kavri
