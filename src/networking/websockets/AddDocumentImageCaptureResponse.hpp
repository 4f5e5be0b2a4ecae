#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The server's id of the received image.
class AddDocumentImageCaptureResponsePayload : public Packable, public Mappable {
public:
    static constexpr std::string_view FIELD_IMAGEID = "image_id";

    AddDocumentImageCaptureResponsePayload() = default;
    explicit AddDocumentImageCaptureResponsePayload(int64_t imageId);

    Bytes packed() const override;
    void map(const MessagePackMap& from) override;

    int64_t imageId = 0;
};

/// The reply to an additional-document page, with the server's id of the image.
class AddDocumentImageCaptureResponse : public WebSocketResponse<AddDocumentImageCaptureResponsePayload> {
public:
    explicit AddDocumentImageCaptureResponse(const DecodedFrame& packed);
};

}  // namespace kavri
