#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The verdict and the server's text; not packable, so a re-packed reply carries an
/// empty "data" map.
class FaceDocumentImageVerificationResponsePayload : public Mappable {
public:
    static constexpr std::string_view FIELD_RESULT = "result";
    static constexpr std::string_view FIELD_MESSAGE = "message";

    FaceDocumentImageVerificationResponsePayload() = default;
    FaceDocumentImageVerificationResponsePayload(bool result, std::string message);

    void map(const MessagePackMap& from) override;

    bool result = false;
    std::string message;
};

/// The verdict on the document image; also read for the look-right reply.
class FaceDocumentImageVerificationResponse : public WebSocketResponse<FaceDocumentImageVerificationResponsePayload> {
public:
    explicit FaceDocumentImageVerificationResponse(const DecodedFrame& packed);
};

}  // namespace kavri
