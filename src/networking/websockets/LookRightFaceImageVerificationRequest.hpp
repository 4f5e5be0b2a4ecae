#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// One JPEG picture of the face turned to the right.
class LookRightFaceImageVerificationRequestPayload : public Packable {
public:
    static constexpr std::string_view FIELD_IMAGE = "image";

    explicit LookRightFaceImageVerificationRequestPayload(Bytes image);

    Bytes packed() const override;

    Bytes image;
};

/// A picture of the face turned to the right.
class LookRightFaceImageVerificationRequest : public WebSocketRequest<LookRightFaceImageVerificationRequestPayload> {
public:
    LookRightFaceImageVerificationRequest(int64_t identifier, std::string token, SessionState state, Bytes image);
};

}  // namespace kavri
