/*
 * Declares the frontal-face verdict payload, which can be both packed and mapped, and the response
 * type that wraps it around a DecodedFrame.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The verdict and the server's text.
class FrontalFaceImageVerificationResponsePayload : public Packable, public Mappable {
public:
    // These keys are shared by packed() and map(). They are the same strings used in the
    // document-image verdict payloads.
    static constexpr std::string_view FIELD_RESULT = "result";
    static constexpr std::string_view FIELD_MESSAGE = "message";

    // The response constructor uses this for a blank payload, with result false and message empty.
    FrontalFaceImageVerificationResponsePayload() = default;
    FrontalFaceImageVerificationResponsePayload(bool result, std::string message);

    Bytes packed() const override;
    void map(const MessagePackMap& from) override;

    bool result = false;
    std::string message;
};

/// The verdict on a face picture; also read for the look-left reply.
class FrontalFaceImageVerificationResponse : public WebSocketResponse<FrontalFaceImageVerificationResponsePayload> {
public:
    explicit FrontalFaceImageVerificationResponse(const DecodedFrame& packed);
};

}  // namespace kavri
