/*
 * Converts a document orientation to and from the exact strings "UP" and "DOWN".
 */
#include "networking/websockets/data/DocumentOrientation.hpp"

namespace kavri {

std::string_view rawValue(DocumentOrientation value) {
    // Any value other than DOWN gives "UP".
    return value == DocumentOrientation::DOWN ? "DOWN" : "UP";
}

std::optional<DocumentOrientation> documentOrientationFromRawValue(std::string_view rawValue) {
    if (rawValue == "UP") return DocumentOrientation::UP;
    if (rawValue == "DOWN") return DocumentOrientation::DOWN;
    return std::nullopt;
}

}  // namespace kavri
