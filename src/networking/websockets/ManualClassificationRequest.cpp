/*
 * Sends a manually chosen document classification under MANUAL_CLASSIFICATION: country code,
 * document type, expiry date and orientation. The request constructor moves the strings and copies
 * the enums into a new payload. packed() then turns them into four MessagePack entries, writing
 * the enums as raw values.
 */
#include "networking/websockets/ManualClassificationRequest.hpp"

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

// Both strings are stored as given. Neither the country code nor the date is checked or
// reformatted here, so an empty string is sent as empty.
ManualClassificationRequestPayload::ManualClassificationRequestPayload(std::string documentCountryCode,
                                                                       DocumentType documentType,
                                                                       std::string documentExpireDate,
                                                                       DocumentOrientation documentOrientation)
    : documentCountryCode(std::move(documentCountryCode)),
      documentType(documentType),
      documentExpireDate(std::move(documentExpireDate)),
      documentOrientation(documentOrientation) {}

Bytes ManualClassificationRequestPayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_DOCUMENTCOUNTRYCODE, documentCountryCode);
    // The enums are written through rawValue rather than as enum objects, so the value on the wire
    // changes if an enumerator's value changes.
    encoder.add(FIELD_DOCUMENTTYPE, rawValue(documentType));
    encoder.add(FIELD_DOCUMENTEXPIREDATE, documentExpireDate);
    // The orientation goes through rawValue in the same way, and all four entries are always
    // present in the packed map.
    encoder.add(FIELD_DOCUMENTORIENTATION, rawValue(documentOrientation));
    return encoder.pack();
}

ManualClassificationRequest::ManualClassificationRequest(int64_t identifier, std::string token, SessionState state,
                                                         std::string documentCountryCode, DocumentType documentType,
                                                         std::string documentExpireDate,
                                                         DocumentOrientation documentOrientation)
    : WebSocketRequest(
          identifier, Command::MANUAL_CLASSIFICATION, std::move(token),
          std::make_shared<ManualClassificationRequestPayload>(std::move(documentCountryCode), documentType,
                                                               std::move(documentExpireDate), documentOrientation),
          state) {}

}  // namespace kavri
