#pragma once

#include <string>

namespace kavri {

/// Unicode text rules on UTF-8 strings, by ICU: ordering by code point after canonical
/// normalisation (case-sensitive, no locale collation), the locale-free Unicode case mappings,
/// prefixes matched whole grapheme cluster by whole grapheme cluster, and the general categories
/// of code points. Invalid UTF-8 is read with replacement characters.
namespace UnicodeText {

/// The canonical composition (NFC) of `text`.
std::string normalized(const std::string& text);
/// `text` lower-cased with the default Unicode mapping (no locale).
std::string lowercased(const std::string& text);
/// `text` upper-cased with the full default Unicode mapping (no locale), which may change the
/// number of characters: "ß" becomes "SS", the ligature "ﬁ" becomes "FI".
std::string uppercased(const std::string& text);
/// True for a letter, a mark (combining marks included) or a number of any script: the Unicode
/// general categories L, M and N.
bool isLetterMarkOrNumber(char32_t c);
/// True when `a` sorts before `b`: their canonical forms compared code point by code point.
bool canonicalLess(const std::string& a, const std::string& b);
/// True when the grapheme clusters of `prefix` are, one by one, canonically equivalent to the
/// first clusters of `text`. An empty prefix matches every text.
bool hasGraphemePrefix(const std::string& text, const std::string& prefix);
/// The search rule of the lists: `text` lower-cased starts with `search` lower-cased, cluster by
/// cluster.
bool matchesSearchPrefix(const std::string& text, const std::string& search);
/// `text` without the white space and line breaks of every script (the Unicode White_Space
/// property: no-break and ideographic spaces, line and paragraph separators too) at either end.
std::string trimmedWhitespace(const std::string& text);

}  // namespace UnicodeText

}  // namespace kavri
