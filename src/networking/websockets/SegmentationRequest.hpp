#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketRequest.hpp"

namespace kavri {

/// The picture to search and the two search options.
class SegmentationRequestPayload : public Packable {
public:
    static constexpr std::string_view FIELD_SCALEBACK = "scale_back";
    static constexpr std::string_view FIELD_GUESSORIENTATION = "guess_orientation";
    static constexpr std::string_view FIELD_IMAGE = "image";

    SegmentationRequestPayload(bool scaleBack, bool guessOrientation, Bytes image);

    Bytes packed() const override;

    bool scaleBack = false;
    bool guessOrientation = false;
    Bytes image;
};

/// A picture in which the server looks for the document.
class SegmentationRequest : public WebSocketRequest<SegmentationRequestPayload> {
public:
    SegmentationRequest(int64_t identifier, std::string token, SessionState state, bool scaleBack,
                        bool guessOrientation, Bytes image);
};

}  // namespace kavri
