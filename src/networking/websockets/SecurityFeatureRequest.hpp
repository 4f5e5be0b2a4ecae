#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketRequest.hpp"
#include "networking/websockets/data/Corners.hpp"

namespace kavri {

/// The picture, the document's corners (left out when absent or empty) and the time the
/// request was built, in milliseconds since 1970 with the fraction kept.
class SecurityFeatureRequestPayload : public Packable {
public:
    static constexpr std::string_view FIELD_IMAGE = "image";
    static constexpr std::string_view FIELD_CORNERS = "corners";
    static constexpr std::string_view FIELD_TIMESTAMP = "timestamp";

    SecurityFeatureRequestPayload(Bytes image, std::shared_ptr<Corners> corners, double timestamp);

    Bytes packed() const override;

    Bytes image;
    std::shared_ptr<Corners> corners = std::make_shared<Corners>();
    double timestamp = 0.0;
};

/// A picture for the security-feature check.
class SecurityFeatureRequest : public WebSocketRequest<SecurityFeatureRequestPayload> {
public:
    SecurityFeatureRequest(int64_t identifier, std::string token, SessionState state, Bytes image,
                           std::shared_ptr<Corners> corners, double timestamp);
};

}  // namespace kavri
