#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kavri::platform {

/// Base64 text of the standard alphabet (RFC 4648, with '=' padding), after the platform's data
/// encoding options.
namespace Base64 {
std::string encode(std::span<const uint8_t> bytes);
/// The bytes of `text`; none when it is not well-formed: its length (padding included) must be a
/// multiple of four, with at most two '=' and those only at the end. With
/// `ignoreUnknownCharacters` every character outside the alphabet and '=' (line breaks, spaces,
/// anything else) is skipped first; without it such a character makes the text invalid.
std::optional<std::vector<uint8_t>> decode(std::string_view text, bool ignoreUnknownCharacters = false);
}  // namespace Base64

}  // namespace kavri::platform
