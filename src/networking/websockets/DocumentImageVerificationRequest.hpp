#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketRequest.hpp"
#include "networking/websockets/data/Corners.hpp"

namespace kavri {

/// The document's corners (left out when empty), then the document image.
class DocumentImageVerificationRequestPayload : public Packable {
public:
    static constexpr std::string_view FIELD_CORNERS = "corners";
    static constexpr std::string_view FIELD_DOCUMENTIMAGE = "document_image";

    DocumentImageVerificationRequestPayload(std::shared_ptr<Corners> corners, Bytes documentImage);

    Bytes packed() const override;

    std::shared_ptr<Corners> corners = std::make_shared<Corners>();
    Bytes documentImage;
};

/// The document image the selfie is compared with.
class DocumentImageVerificationRequest : public WebSocketRequest<DocumentImageVerificationRequestPayload> {
public:
    DocumentImageVerificationRequest(int64_t identifier, std::string token, SessionState state,
                                     std::shared_ptr<Corners> corners, Bytes documentImage);
};

}  // namespace kavri
