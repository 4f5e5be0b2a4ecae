/*
 * Declares the outgoing message for a user's manual document choice: a Packable payload with the
 * country code, document type, expiry date and orientation, and a WebSocketRequest specialised on
 * that payload. The request constructor takes the session identifier, token and state first, then
 * the four payload values in the same order as the payload constructor.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketRequest.hpp"
#include "networking/websockets/data/DocumentOrientation.hpp"
#include "networking/websockets/data/DocumentType.hpp"

namespace kavri {

/// The chosen country code and document type, an expiry date and the orientation, the
/// type and orientation as their raw values.
class ManualClassificationRequestPayload : public Packable {
public:
    // String keys named after the four members below; as constexpr string_views they sit in static
    // storage and cost no allocation when used.
    static constexpr std::string_view FIELD_DOCUMENTCOUNTRYCODE = "document_country_code";
    static constexpr std::string_view FIELD_DOCUMENTTYPE = "document_type";
    static constexpr std::string_view FIELD_DOCUMENTEXPIREDATE = "document_expire_date";
    static constexpr std::string_view FIELD_DOCUMENTORIENTATION = "document_orientation";

    ManualClassificationRequestPayload(std::string documentCountryCode, DocumentType documentType,
                                       std::string documentExpireDate, DocumentOrientation documentOrientation);

    Bytes packed() const override;

    std::string documentCountryCode;
    // UNKNOWN and UP are only the in-class defaults, used by any constructor that leaves these
    // members unset.
    DocumentType documentType = DocumentType::UNKNOWN;
    std::string documentExpireDate;
    DocumentOrientation documentOrientation = DocumentOrientation::UP;
};

/// The country and document type the user chose.
class ManualClassificationRequest : public WebSocketRequest<ManualClassificationRequestPayload> {
public:
    ManualClassificationRequest(int64_t identifier, std::string token, SessionState state,
                                std::string documentCountryCode, DocumentType documentType,
                                std::string documentExpireDate, DocumentOrientation documentOrientation);
};

}  // namespace kavri
