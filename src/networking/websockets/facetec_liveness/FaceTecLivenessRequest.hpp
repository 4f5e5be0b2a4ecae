#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// The session's face scan as base64 text and six images; all seven entries are always
/// written, an image without bytes as an empty byte buffer.
class FaceTecLivenessRequestPayload : public Packable {
public:
    static constexpr std::string_view FIELD_FACEMAP = "face_map";
    static constexpr std::string_view FIELD_IMAGE1 = "image1";
    static constexpr std::string_view FIELD_IMAGE2 = "image2";
    static constexpr std::string_view FIELD_IMAGE3 = "image3";
    static constexpr std::string_view FIELD_IMAGE4 = "image4";
    static constexpr std::string_view FIELD_IMAGE5 = "image5";
    static constexpr std::string_view FIELD_IMAGE6 = "image6";

    FaceTecLivenessRequestPayload(std::string faceMap, Bytes image1, Bytes image2, Bytes image3, Bytes image4,
                                  Bytes image5, Bytes image6);

    Bytes packed() const override;

    std::string faceMap;
    Bytes image1;
    Bytes image2;
    Bytes image3;
    Bytes image4;
    Bytes image5;
    Bytes image6;
};

/// Relays a vendor face-liveness session to the server.
class FaceTecLivenessRequest : public WebSocketRequest<FaceTecLivenessRequestPayload> {
public:
    FaceTecLivenessRequest(int64_t identifier, std::string token, SessionState state,
                           std::shared_ptr<FaceTecLivenessRequestPayload> data);
};

}  // namespace kavri
