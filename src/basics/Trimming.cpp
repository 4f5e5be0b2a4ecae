/*
 * Strips a given character set from both ends of a string view into a new string.
 */
#include "basics/Trimming.hpp"

namespace kavri {

std::string trimmed(std::string_view text, std::string_view blanks) {
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    // Example: "  ab " trimmed of spaces gives first 2, last 3, so length 2.
    return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

}  // namespace kavri
