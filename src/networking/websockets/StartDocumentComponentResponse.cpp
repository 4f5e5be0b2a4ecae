/*
 * Packs and fills the payload of the document-component reply: the document type as a string, the
 * height and width ratios as 64-bit integers, and a list of shared user input fields. packed() and
 * map() use the same four keys in the same order.
 */
#include "networking/websockets/StartDocumentComponentResponse.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

StartDocumentComponentResponsePayload::StartDocumentComponentResponsePayload(
    std::string documentType, int64_t heightRatio, int64_t widthRatio,
    std::vector<std::shared_ptr<UserInputField>> userInputFields)
    : documentType(std::move(documentType)),
      heightRatio(heightRatio),
      widthRatio(widthRatio),
      userInputFields(std::move(userInputFields)) {}

Bytes StartDocumentComponentResponsePayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_DOCUMENTTYPE, documentType);
    // Height is written before width, matching the order map() reads them; both are integers, so a
    // ratio keeps no fractional part.
    encoder.add(FIELD_HEIGHTRATIO, heightRatio);
    encoder.add(FIELD_WIDTHRATIO, widthRatio);
    encoder.add(FIELD_USERINPUTFIELDS, userInputFields);
    return encoder.pack();
}

void StartDocumentComponentResponsePayload::map(const MessagePackMap& from) {
    kavri::map(documentType, from, FIELD_DOCUMENTTYPE);
    kavri::map(heightRatio, from, FIELD_HEIGHTRATIO);
    kavri::map(widthRatio, from, FIELD_WIDTHRATIO);
    // The field list is read last; each element is a shared UserInputField.
    kavri::map(userInputFields, from, FIELD_USERINPUTFIELDS);
}

// The base is given a freshly default-constructed payload to fill from the frame.
StartDocumentComponentResponse::StartDocumentComponentResponse(const DecodedFrame& packed)
    : WebSocketResponse(packed, std::make_shared<StartDocumentComponentResponsePayload>()) {}

}  // namespace kavri
