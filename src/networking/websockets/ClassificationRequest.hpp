#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketRequest.hpp"
#include "networking/websockets/data/Corners.hpp"

namespace kavri {

/// The document's corners (left out when empty), how many verdicts to return, and the picture.
class ClassificationRequestPayload : public Packable {
public:
    static constexpr std::string_view FIELD_CORNERS = "corners";
    static constexpr std::string_view FIELD_TOP = "top";
    static constexpr std::string_view FIELD_IMAGE = "image";

    ClassificationRequestPayload(std::shared_ptr<Corners> corners, int64_t top, Bytes image);

    Bytes packed() const override;

    std::shared_ptr<Corners> corners = std::make_shared<Corners>();
    int64_t top = 0;
    Bytes image;
};

/// A picture of the document to classify; the corners are left out when empty.
class ClassificationRequest : public WebSocketRequest<ClassificationRequestPayload> {
public:
    ClassificationRequest(int64_t identifier, std::string token, SessionState state, std::shared_ptr<Corners> corners,
                          int64_t top, Bytes image);
};

}  // namespace kavri
