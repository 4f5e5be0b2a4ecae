/*
 * Declares the FINISH reply payload, a single finished flag that can be packed and mapped, and the
 * response type that wraps it around a DecodedFrame.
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

/// Whether the server finished the session.
class FinishResponsePayload : public Packable, public Mappable {
public:
    static constexpr std::string_view FIELD_FINISHED = "finished";

    FinishResponsePayload() = default;
    explicit FinishResponsePayload(bool finished);

    Bytes packed() const override;
    void map(const MessagePackMap& from) override;

    // This is false in a default payload, so a reply reads as not finished until map() sets it.
    bool finished = false;
};

/// The reply to FINISH.
class FinishResponse : public WebSocketResponse<FinishResponsePayload> {
public:
    explicit FinishResponse(const DecodedFrame& packed);
};

}  // namespace kavri
