/*
 * Decodes and packs the classification reply's payload: the ordered verdict list, the document
 * options and the verdicts by option name. Each is under the same key in packed() and map().
 */
#include "networking/websockets/ClassificationResponse.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

ClassificationResponsePayload::ClassificationResponsePayload(
    std::vector<std::shared_ptr<ClassificationResult>> classifications,
    std::map<std::string, std::shared_ptr<DocumentOption>> documentOptions,
    std::map<std::string, std::shared_ptr<ClassificationResult>> classificationOptions)
    : classifications(std::move(classifications)),
      documentOptions(std::move(documentOptions)),
      classificationOptions(std::move(classificationOptions)) {}

// All three keys are always written, even when their collection is empty.
Bytes ClassificationResponsePayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_CLASSIFICATIONS, classifications);
    encoder.add(FIELD_DOCUMENTOPTIONS, documentOptions);
    encoder.add(FIELD_CLASSIFICATIONOPTIONS, classificationOptions);
    return encoder.pack();
}

// Fills the three collections from the decoded map in the same order and under the same keys that
// packed() uses.
void ClassificationResponsePayload::map(const MessagePackMap& from) {
    kavri::map(classifications, from, FIELD_CLASSIFICATIONS);
    kavri::map(documentOptions, from, FIELD_DOCUMENTOPTIONS);
    kavri::map(classificationOptions, from, FIELD_CLASSIFICATIONOPTIONS);
}

// Starts from a default payload whose three collections are empty.
ClassificationResponse::ClassificationResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<ClassificationResponsePayload>()) {}

}  // namespace kavri
