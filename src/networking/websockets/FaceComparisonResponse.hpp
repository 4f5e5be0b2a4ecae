/*
 * Declares the comparison verdict payload, packable and mappable under one key, and the response
 * type that wraps it around a DecodedFrame.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketResponse.hpp"

namespace kavri {

/// The verdict.
class FaceComparisonResponsePayload : public Packable, public Mappable {
public:
    static constexpr std::string_view FIELD_RESULT = "result";

    // The response constructor uses this to make a blank payload with result false.
    FaceComparisonResponsePayload() = default;
    explicit FaceComparisonResponsePayload(bool result);

    Bytes packed() const override;
    void map(const MessagePackMap& from) override;

    // This stays false unless map() or the bool constructor sets it.
    bool result = false;
};

/// The comparison verdict; also read for the liveness-detection reply.
class FaceComparisonResponse : public WebSocketResponse<FaceComparisonResponsePayload> {
public:
    explicit FaceComparisonResponse(const DecodedFrame& packed);
};

}  // namespace kavri
