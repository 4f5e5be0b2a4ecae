#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// One JPEG picture of the user's face.
class FrontalFaceImageVerificationRequestPayload : public Packable {
public:
    static constexpr std::string_view FIELD_IMAGE = "image";

    explicit FrontalFaceImageVerificationRequestPayload(Bytes image);

    Bytes packed() const override;

    Bytes image;
};

/// A picture of the user's face.
class FrontalFaceImageVerificationRequest : public WebSocketRequest<FrontalFaceImageVerificationRequestPayload> {
public:
    FrontalFaceImageVerificationRequest(int64_t identifier, std::string token, SessionState state, Bytes image);
};

}  // namespace kavri
