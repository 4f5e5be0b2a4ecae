/*
 * Declares the segmentation reply and its payload, which can both pack itself and be filled from a
 * decoded map. The response constructor supplies a default payload for the base to fill.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketResponse.hpp"
#include "networking/websockets/data/Corners.hpp"

namespace kavri {

/// The document's corners; empty when the server found none.
class SegmentationResponsePayload : public Packable, public Mappable {
public:
    static constexpr std::string_view FIELD_CORNERS = "corners";

    SegmentationResponsePayload() = default;
    explicit SegmentationResponsePayload(std::shared_ptr<Corners> corners);

    Bytes packed() const override;
    void map(const MessagePackMap& from) override;

    // Defaults to an allocated empty Corners rather than null, so map() has an object to fill;
    // passing null to the explicit constructor makes map() skip it.
    std::shared_ptr<Corners> corners = std::make_shared<Corners>();
};

/// The document's corners found by the server.
class SegmentationResponse : public WebSocketResponse<SegmentationResponsePayload> {
public:
    explicit SegmentationResponse(const DecodedFrame& packed);
};

}  // namespace kavri
