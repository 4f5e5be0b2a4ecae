#pragma once

#include <optional>
#include <string_view>

namespace kavri {

/// Which way up the document lies; sent as its raw value in the manual-classification request.
enum class DocumentOrientation { UP, DOWN };

std::string_view rawValue(DocumentOrientation value);
/// "UP" or "DOWN" exactly; none for any other string.
std::optional<DocumentOrientation> documentOrientationFromRawValue(std::string_view rawValue);

}  // namespace kavri
