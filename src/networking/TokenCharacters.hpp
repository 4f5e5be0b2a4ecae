#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kavri {

/// The form of ident tokens, in one place for the entry object and the environment table: how
/// a token is counted (by character, not by byte: a letter of another script is one character
/// of a token, in the format check, in the choice of the environment and in the auto-format
/// alike), which characters a token may hold, and the group lengths an environment's pattern
/// gives its tokens.
struct TokenCharacters {
    /// A character a token may hold: "-", or a letter, a mark (a combining mark too) or a
    /// number of any script (Unicode categories L, M and N), as the platform's alphanumeric set.
    static bool isAllowed(char32_t c);
    static std::u32string withoutDashes(std::u32string_view characters);
    /// The number of characters of UTF-8 `token` other than "-".
    static size_t countWithoutDashes(const std::string& token);
    /// The group lengths of a pattern such as ".{3}-.{6}-.{2}$" ([3, 6, 2]): the decimal digits
    /// of each piece between the ".{" in order, other characters dropped; a piece without
    /// digits, or whose digits read as 0 or as no number, gives no group.
    static std::vector<size_t> groupLengths(const std::string& pattern);
    /// The number of token characters, dashes not counted, that a pattern describes: the sum
    /// of its group lengths.
    static size_t length(const std::string& pattern);
};

}  // namespace kavri
