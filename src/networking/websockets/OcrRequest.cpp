/*
 * Builds the OCR request and packs its payload in this key order: image bytes, corners when
 * present, the language string, then the classification results.
 */
#include "networking/websockets/OcrRequest.hpp"

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

OcrRequestPayload::OcrRequestPayload(Bytes image, std::shared_ptr<Corners> corners, std::string language,
                                     std::vector<std::shared_ptr<ClassificationResult>> classifications)
    : image(std::move(image)),
      corners(std::move(corners)),
      language(std::move(language)),
      classifications(std::move(classifications)) {}

Bytes OcrRequestPayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_IMAGE, image);
    // Corners are left out both when the pointer is null and when isEmpty() is true, so the map
    // then has no corners key at all rather than an empty value.
    if (corners && !corners->isEmpty()) encoder.add(FIELD_CORNERS, *corners);
    encoder.add(FIELD_LANGUAGE, language);
    // Added unconditionally, whether the vector is empty or not.
    encoder.add(FIELD_CLASSIFICATIONS, classifications);
    return encoder.pack();
}

// The image, corners, language and classifications are all moved into the payload, so the caller's
// buffer and vector are consumed rather than copied.
OcrRequest::OcrRequest(int64_t identifier, std::string token, SessionState state, Bytes image,
                       std::shared_ptr<Corners> corners, std::string language,
                       std::vector<std::shared_ptr<ClassificationResult>> classifications)
    : WebSocketRequest(identifier, Command::OCR, std::move(token),
                       std::make_shared<OcrRequestPayload>(std::move(image), std::move(corners), std::move(language),
                                                           std::move(classifications)),
                       state) {}

}  // namespace kavri
