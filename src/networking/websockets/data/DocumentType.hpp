#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "networking/websockets/core/MessagePackValue.hpp"
#include "networking/websockets/core/Packable.hpp"

namespace kavri {

/// The server's vocabulary for the kind of identity document; travels as the case name.
enum class DocumentType {
    PASSPORT,
    IDCARD,
    DRIVERS_LICENSE,
    DRIVERS_LICENSE_PAPER,
    RESIDENCE_PERMIT,
    RESIDENCE_PERMIT_PAPER,
    IDCARD_PAPER,
    UNKNOWN,
};

/// Every case in declaration order, UNKNOWN last.
extern const std::array<DocumentType, 8> allDocumentTypeCases;

std::string_view rawValue(DocumentType value);
/// Exact, case-sensitive match of the whole string; none for any other string.
std::optional<DocumentType> documentTypeFromRawValue(std::string_view rawValue);

/// A one-entry map {"DocumentType": raw value}.
Bytes packed(DocumentType value);
/// Reads the string under `key`: a case name gives that case, any other string UNKNOWN; a
/// missing key, nil or a value that is not a string leaves `target` unchanged.
void map(DocumentType& target, const MessagePackMap& from, std::string_view key);
/// The same reader for the key "DocumentType", reading back what `packed` writes.
void map(DocumentType& target, const MessagePackMap& from);

}  // namespace kavri
