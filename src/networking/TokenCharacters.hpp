#pragma once

#include <cstddef>
#include <string>

namespace kavri {

/// How ident tokens are counted and cut: by character, not by byte. A letter of another script
/// is one character of a token, in the format check, in the choice of the environment and in the
/// auto-format alike, so that all three agree on a token's length.
struct TokenCharacters {
    /// The characters of UTF-8 `text`; a byte that starts no valid sequence is one character
    /// (U+FFFD).
    static std::u32string decode(const std::string& text);
    static std::string encode(const std::u32string& characters);
    /// The number of characters of `token` other than "-".
    static size_t countWithoutDashes(const std::string& token);
};

}  // namespace kavri
