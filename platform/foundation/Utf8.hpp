#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavri::platform {

/// UTF-8 text as code points. Two readings exist on purpose: decode() and next() follow the bit
/// structure only (lead byte and continuation bytes), as text measurement and token counting
/// need, so that every byte of any input lands in some character; isValid() is the strict check
/// for input from outside, which also refuses overlong forms, surrogate halves and code points
/// above U+10FFFF.
namespace Utf8 {

/// One character read by next(): its length in bytes and its code point. A byte that starts
/// no complete sequence is one invalid character of one byte, read as U+FFFD.
struct Sequence {
    size_t length = 1;
    char32_t codePoint = U'\uFFFD';
    bool valid = false;
};

/// How many bytes a sequence that starts with `lead` has: 1 to 4, or 0 for a byte that starts
/// none (a continuation byte, or 0xF8 and above).
size_t leadLength(unsigned char lead);
/// The character at byte `offset` of `text` (offset < text.size()).
Sequence next(std::string_view text, size_t offset);
std::u32string decode(std::string_view text);
std::string encode(std::u32string_view characters);
bool isValid(std::string_view text);

}  // namespace Utf8

}  // namespace kavri::platform
