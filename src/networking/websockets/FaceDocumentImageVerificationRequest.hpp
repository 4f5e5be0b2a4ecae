#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketRequest.hpp"
#include "networking/websockets/data/Corners.hpp"

namespace kavri {

/// The document image, then its corners (left out when empty).
class FaceDocumentImageVerificationRequestPayload : public Packable {
public:
    static constexpr std::string_view FIELD_DOCUMENT_IMAGE = "document_image";
    static constexpr std::string_view FIELD_CORNERS = "corners";

    FaceDocumentImageVerificationRequestPayload(Bytes image, std::shared_ptr<Corners> corners);

    Bytes packed() const override;

    Bytes image;
    std::shared_ptr<Corners> corners = std::make_shared<Corners>();
};

/// A document image with its corners, the image first.
class FaceDocumentImageVerificationRequest : public WebSocketRequest<FaceDocumentImageVerificationRequestPayload> {
public:
    FaceDocumentImageVerificationRequest(int64_t identifier, std::string token, SessionState state, Bytes image,
                                         std::shared_ptr<Corners> corners);
};

}  // namespace kavri
