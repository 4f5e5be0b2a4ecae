#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// The JPEG bytes of one photographed page.
class AddDocumentImageCaptureRequestPayload : public Packable {
public:
    static constexpr std::string_view FIELD_DOCUMENTIMAGE = "document_image";

    explicit AddDocumentImageCaptureRequestPayload(Bytes documentImage);

    Bytes packed() const override;

    Bytes documentImage;
};

/// Sends a photographed page of an additional document.
class AddDocumentImageCaptureRequest : public WebSocketRequest<AddDocumentImageCaptureRequestPayload> {
public:
    AddDocumentImageCaptureRequest(int64_t identifier, std::string token, SessionState state, Bytes documentImage);
};

}  // namespace kavri
