/*
 * Implements the token rules by decoding UTF-8 into code points, so that each character counts
 * once whatever its byte length, and by reading an environment pattern's group lengths. The
 * pattern is split at each ".{" and the digits of each piece are collected. length() sums what
 * groupLengths() finds.
 */
#include "networking/TokenCharacters.hpp"

#include <numeric>

#include "basics/UnicodeText.hpp"
#include "platform/foundation/Utf8.hpp"

namespace kavri {

bool TokenCharacters::isAllowed(char32_t c) {
    return c == U'-' || UnicodeText::isLetterMarkOrNumber(c);
}

std::u32string TokenCharacters::withoutDashes(std::u32string_view characters) {
    std::u32string stripped;
    for (char32_t c : characters) {
        if (c != U'-') stripped.push_back(c);
    }
    return stripped;
}

// Dashes are removed after decoding, so the count is in code points: a two-byte letter adds 1, not
// 2.
size_t TokenCharacters::countWithoutDashes(const std::string& token) {
    return withoutDashes(platform::Utf8::decode(token)).size();
}

std::vector<size_t> TokenCharacters::groupLengths(const std::string& pattern) {
    std::vector<size_t> groups;
    size_t start = 0;
    while (true) {
        const size_t next = pattern.find(".{", start);
        std::string digits;
        // For ".{3}-.{6}-.{2}$" the pieces are "", "3}-", "6}-" and "2}$"; the empty first piece
        // adds nothing, so the result is [3, 6, 2].
        for (char c : pattern.substr(start, next == std::string::npos ? std::string::npos : next - start)) {
            if (c >= '0' && c <= '9') digits.push_back(c);
        }
        // A run of digits too long for a number counts as 0, as one that does not read.
        const size_t value = digits.empty() || digits.size() > 9 ? 0 : std::stoul(digits);
        if (value > 0) groups.push_back(value);
        if (next == std::string::npos) break;
        // Skips the two characters of ".{" so the next piece starts at the group's digits.
        start = next + 2;
    }
    return groups;
}

size_t TokenCharacters::length(const std::string& pattern) {
    const auto groups = groupLengths(pattern);
    return std::accumulate(groups.begin(), groups.end(), size_t{0});
}

}  // namespace kavri
