/*
 * Declares the OCR request and its Packable payload: image, optional corners, reading language and
 * classification results. The request constructor takes the session identifier, token and state
 * ahead of these and builds the payload from them.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketRequest.hpp"
#include "networking/websockets/data/ClassificationResult.hpp"
#include "networking/websockets/data/Corners.hpp"

namespace kavri {

/// The cropped document, its corners within that image (left out when empty), the reading
/// language and the current classification.
class OcrRequestPayload : public Packable {
public:
    // Keys under which packed() writes each member; editing one changes what the receiver must
    // look for.
    static constexpr std::string_view FIELD_IMAGE = "image";
    static constexpr std::string_view FIELD_CORNERS = "corners";
    static constexpr std::string_view FIELD_LANGUAGE = "language";
    static constexpr std::string_view FIELD_CLASSIFICATIONS = "classifications";

    OcrRequestPayload(Bytes image, std::shared_ptr<Corners> corners, std::string language,
                      std::vector<std::shared_ptr<ClassificationResult>> classifications);

    Bytes packed() const override;

    Bytes image;
    // Defaults to an allocated empty Corners rather than null; packed() omits the key in either
    // case.
    std::shared_ptr<Corners> corners = std::make_shared<Corners>();
    std::string language;
    // Held by shared pointer, so the same ClassificationResult objects can be shared with other
    // owners.
    std::vector<std::shared_ptr<ClassificationResult>> classifications;
};

/// A cropped document image to read.
class OcrRequest : public WebSocketRequest<OcrRequestPayload> {
public:
    OcrRequest(int64_t identifier, std::string token, SessionState state, Bytes image, std::shared_ptr<Corners> corners,
               std::string language, std::vector<std::shared_ptr<ClassificationResult>> classifications);
};

}  // namespace kavri
