/*
 * Packs and fills the OCR reply payload: the read results, a success flag and a document number.
 * packed() and map() use the same three keys in the same order.
 */
#include "networking/websockets/OcrResponse.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

OcrResponsePayload::OcrResponsePayload(std::vector<std::shared_ptr<OCRResult>> ocrResults, bool ocrSuccess,
                                       int64_t documentNumber)
    : ocrResults(std::move(ocrResults)), ocrSuccess(ocrSuccess), documentNumber(documentNumber) {}

Bytes OcrResponsePayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_OCRRESULTS, ocrResults);
    encoder.add(FIELD_OCRSUCCESS, ocrSuccess);
    encoder.add(FIELD_DOCUMENTNUMBER, documentNumber);
    return encoder.pack();
}

void OcrResponsePayload::map(const MessagePackMap& from) {
    // Each call reads one key into the matching member.
    kavri::map(ocrResults, from, FIELD_OCRRESULTS);
    kavri::map(ocrSuccess, from, FIELD_OCRSUCCESS);
    kavri::map(documentNumber, from, FIELD_DOCUMENTNUMBER);
}

// The base receives a default-constructed payload, which holds no results, false and 0 until
// mapped.
OcrResponse::OcrResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<OcrResponsePayload>()) {}

}  // namespace kavri
