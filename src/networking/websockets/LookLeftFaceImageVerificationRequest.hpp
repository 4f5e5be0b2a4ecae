#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// One JPEG picture of the face turned to the left.
class LookLeftFaceImageVerificationRequestPayload : public Packable {
public:
    static constexpr std::string_view FIELD_IMAGE = "image";

    explicit LookLeftFaceImageVerificationRequestPayload(Bytes image);

    Bytes packed() const override;

    Bytes image;
};

/// A picture of the face turned to the left.
class LookLeftFaceImageVerificationRequest : public WebSocketRequest<LookLeftFaceImageVerificationRequestPayload> {
public:
    LookLeftFaceImageVerificationRequest(int64_t identifier, std::string token, SessionState state, Bytes image);
};

}  // namespace kavri
