#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// The image id and whether the user keeps the image.
class DocumentImageConfirmationRequestPayload : public Packable {
public:
    static constexpr std::string_view FIELD_IMAGEID = "image_id";
    static constexpr std::string_view FIELD_ACCEPT = "accept";

    DocumentImageConfirmationRequestPayload(int64_t imageId, bool accept);

    Bytes packed() const override;

    int64_t imageId = 0;
    bool accept = false;
};

/// Keeps or rejects the additional-document image with the given id.
class DocumentImageConfirmationRequest : public WebSocketRequest<DocumentImageConfirmationRequestPayload> {
public:
    DocumentImageConfirmationRequest(int64_t identifier, std::string token, SessionState state, int64_t imageId,
                                     bool accept);
};

}  // namespace kavri
