#pragma once

#include <string>
#include <string_view>

namespace kavri {

/// The two blank sets the framework trims by.
namespace Blanks {
/// Blanks and tabs: white space without line breaks, so that a token ending in a line break
/// keeps it (and fails the format check).
inline constexpr std::string_view spacesAndTabs = " \t";
/// White space and line breaks.
inline constexpr std::string_view whitespaceAndNewlines = " \t\n\r\v\f";
}  // namespace Blanks

/// `text` without the characters of `blanks` at either end; empty when it holds nothing else.
std::string trimmed(std::string_view text, std::string_view blanks);

}  // namespace kavri
