/*
 * Declares the document-image verdict payload, which can be packed and mapped, and the response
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
class DocumentImageVerificationResponsePayload : public Packable, public Mappable {
public:
    // These keys are shared by packed() and map(). The same strings appear in the face-document
    // verdict payload.
    static constexpr std::string_view FIELD_RESULT = "result";
    static constexpr std::string_view FIELD_MESSAGE = "message";

    // The response constructor uses this to create a blank payload, with result false and message
    // empty.
    DocumentImageVerificationResponsePayload() = default;
    DocumentImageVerificationResponsePayload(bool result, std::string message);

    Bytes packed() const override;
    void map(const MessagePackMap& from) override;

    bool result = false;
    std::string message;
};

/// A document-image verdict; the reply is read with FaceDocumentImageVerificationResponse.
class DocumentImageVerificationResponse : public WebSocketResponse<DocumentImageVerificationResponsePayload> {
public:
    explicit DocumentImageVerificationResponse(const DecodedFrame& packed);
};

}  // namespace kavri
