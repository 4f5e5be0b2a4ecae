#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketRequest.hpp"
#include "networking/websockets/data/Corners.hpp"

namespace kavri {

/// The document's corners (left out when empty) and the full document image, under "image".
class DocumentImageCaptureRequestPayload : public Packable {
public:
    static constexpr std::string_view FIELD_CORNERS = "corners";
    static constexpr std::string_view FIELD_DOCUMENTIMAGE = "image";

    DocumentImageCaptureRequestPayload(std::shared_ptr<Corners> corners, Bytes documentImage);

    Bytes packed() const override;

    std::shared_ptr<Corners> corners = std::make_shared<Corners>();
    Bytes documentImage;
};

/// The full document image; the corners are left out when empty.
class DocumentImageCaptureRequest : public WebSocketRequest<DocumentImageCaptureRequestPayload> {
public:
    DocumentImageCaptureRequest(int64_t identifier, std::string token, SessionState state,
                                std::shared_ptr<Corners> corners, Bytes documentImage);
};

}  // namespace kavri
