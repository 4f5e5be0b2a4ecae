#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// Whether the user confirms the read data.
class OcrConfirmationRequestPayload : public Packable {
public:
    static constexpr std::string_view FIELD_CONFIRMED = "confirmed";

    explicit OcrConfirmationRequestPayload(bool confirmed);

    Bytes packed() const override;

    bool confirmed = false;
};

/// Whether the user confirms the read data.
class OcrConfirmationRequest : public WebSocketRequest<OcrConfirmationRequestPayload> {
public:
    OcrConfirmationRequest(int64_t identifier, std::string token, SessionState state, bool confirmed);
};

}  // namespace kavri
