#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The countdown of the security-feature step in seconds, under the key that is literally
/// "FIELD_TIMEOUT".
class SecurityFeatureShowFrontInstructionResponsePayload : public Packable, public Mappable {
public:
    static constexpr std::string_view FIELD_TIMEOUTSECONDS = "FIELD_TIMEOUT";

    SecurityFeatureShowFrontInstructionResponsePayload() = default;
    explicit SecurityFeatureShowFrontInstructionResponsePayload(int64_t timeoutSeconds);

    Bytes packed() const override;
    void map(const MessagePackMap& from) override;

    int64_t timeoutSeconds = 0;
};

/// The reply to an instruction step, with the countdown of the security-feature step.
class SecurityFeatureShowFrontInstructionResponse
    : public WebSocketResponse<SecurityFeatureShowFrontInstructionResponsePayload> {
public:
    explicit SecurityFeatureShowFrontInstructionResponse(const DecodedFrame& packed);
};

}  // namespace kavri
