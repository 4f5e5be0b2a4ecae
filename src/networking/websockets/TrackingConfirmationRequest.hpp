#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// Whether the tracker holds the document.
class TrackingConfirmationRequestPayload : public Packable {
public:
    static constexpr std::string_view FIELD_CONFIRMED = "confirmed";

    explicit TrackingConfirmationRequestPayload(bool confirmed);

    Bytes packed() const override;

    bool confirmed = false;
};

/// Whether the on-device tracker holds the document.
class TrackingConfirmationRequest : public WebSocketRequest<TrackingConfirmationRequestPayload> {
public:
    TrackingConfirmationRequest(int64_t identifier, std::string token, SessionState state, bool confirmed);
};

}  // namespace kavri
