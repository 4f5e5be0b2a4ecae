/*
 * Declares the liveness verdict payload, a single result flag that can be packed and mapped, and
 * the response type that wraps it around a DecodedFrame.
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
class LivenessDetectionResponsePayload : public Packable, public Mappable {
public:
    // This is the same key string the comparison verdict payload uses, so both payload types name
    // the flag alike.
    static constexpr std::string_view FIELD_RESULT = "result";

    LivenessDetectionResponsePayload() = default;
    explicit LivenessDetectionResponsePayload(bool result);

    Bytes packed() const override;
    void map(const MessagePackMap& from) override;

    // This stays false unless map() or the bool constructor sets it.
    bool result = false;
};

/// A liveness verdict; the reply is read with FaceComparisonResponse.
class LivenessDetectionResponse : public WebSocketResponse<LivenessDetectionResponsePayload> {
public:
    explicit LivenessDetectionResponse(const DecodedFrame& packed);
};

}  // namespace kavri
