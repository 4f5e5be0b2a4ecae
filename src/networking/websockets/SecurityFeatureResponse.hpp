/*
 * Declares the security-feature reply and its payload, which is both Packable and Mappable, so it
 * can be written with packed() and filled from a decoded map with map().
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

/// The verdict on the security feature.
class SecurityFeatureResponsePayload : public Packable, public Mappable {
public:
    static constexpr std::string_view FIELD_SECURITY = "security";

    // The response uses this constructor, so the verdict starts false before mapping.
    SecurityFeatureResponsePayload() = default;
    explicit SecurityFeatureResponsePayload(bool security);

    Bytes packed() const override;
    void map(const MessagePackMap& from) override;

    // The false default means a payload that was never mapped reads as a negative verdict.
    bool security = false;
};

/// The verdict on a security feature.
class SecurityFeatureResponse : public WebSocketResponse<SecurityFeatureResponsePayload> {
public:
    explicit SecurityFeatureResponse(const DecodedFrame& packed);
};

}  // namespace kavri
