/*
 * Converts document types to and from their case names through one index-aligned name table. Also
 * packs a type as a one-entry map and reads it back.
 */
#include "networking/websockets/data/DocumentType.hpp"

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

namespace {

constexpr std::string_view kKey = "DocumentType";
// The position of each name must equal its enumerator's value, since both conversions go through
// the index. Reordering either list breaks both directions.
constexpr std::array<std::string_view, 8> kRawValues = {
    "PASSPORT",     "IDCARD",  "DRIVERS_LICENSE", "DRIVERS_LICENSE_PAPER", "RESIDENCE_PERMIT", "RESIDENCE_PERMIT_PAPER",
    "IDCARD_PAPER", "UNKNOWN",
};

}  // namespace

// Kept in the same order as the enum and kRawValues.
const std::array<DocumentType, 8> allDocumentTypeCases = {
    DocumentType::PASSPORT,         DocumentType::IDCARD,
    DocumentType::DRIVERS_LICENSE,  DocumentType::DRIVERS_LICENSE_PAPER,
    DocumentType::RESIDENCE_PERMIT, DocumentType::RESIDENCE_PERMIT_PAPER,
    DocumentType::IDCARD_PAPER,     DocumentType::UNKNOWN,
};

std::string_view rawValue(DocumentType value) {
    const auto index = static_cast<size_t>(value);
    // A value outside the enum's range, such as one cast from an integer, gives an empty view
    // instead of reading past the table.
    return index < kRawValues.size() ? kRawValues[index] : std::string_view{};
}

std::optional<DocumentType> documentTypeFromRawValue(std::string_view rawValue) {
    for (size_t i = 0; i < kRawValues.size(); ++i) {
        // For example, "IDCARD" matches at index 1 and gives DocumentType::IDCARD.
        if (kRawValues[i] == rawValue) return static_cast<DocumentType>(i);
    }
    return std::nullopt;
}

Bytes packed(DocumentType value) {
    return MessagePackEncoder().add(kKey, rawValue(value)).pack();
}

void map(DocumentType& target, const MessagePackMap& from, std::string_view key) {
    const MessagePackValue* value = from.find(key);
    if (!value) return;
    if (const std::string* text = value->asString()) {
        // Unlike documentTypeFromRawValue, an unmatched string still overwrites target, setting it
        // to UNKNOWN.
        target = documentTypeFromRawValue(*text).value_or(DocumentType::UNKNOWN);
    }
}

void map(DocumentType& target, const MessagePackMap& from) {
    map(target, from, kKey);
}

}  // namespace kavri
