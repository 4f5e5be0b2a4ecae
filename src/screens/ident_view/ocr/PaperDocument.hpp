#pragma once

#include <optional>

#include "networking/websockets/data/DocumentType.hpp"

namespace kavri {

/// The document kinds printed on paper rather than a card: the capture screens show them in a
/// square hole instead of the card-shaped one.
inline bool isPaperDocument(const std::optional<DocumentType>& type) {
    return type == DocumentType::DRIVERS_LICENSE_PAPER || type == DocumentType::RESIDENCE_PERMIT_PAPER ||
           type == DocumentType::IDCARD_PAPER;
}

}  // namespace kavri
