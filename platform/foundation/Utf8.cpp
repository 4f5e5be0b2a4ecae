/*
 * Reads and writes UTF-8 by bit pattern. next() reads one sequence at an offset with leadLength().
 * decode() steps through text with next(), turning each unreadable byte into U+FFFD and moving on
 * by one byte. isValid() walks the same steps and adds the range checks that next() leaves out.
 * encode() writes each code point in the shortest form for its value.
 */
#include "platform/foundation/Utf8.hpp"

namespace kavri::platform::Utf8 {

size_t leadLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0xC3 >> 5 is 0x6 (2 bytes), 0xE2 >> 4 is 0xE (3 bytes), 0xF0 >> 3 is 0x1E (4 bytes).
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 0;
}

Sequence next(std::string_view text, size_t offset) {
    const auto lead = static_cast<unsigned char>(text[offset]);
    const size_t length = leadLength(lead);
    // A bad lead or a sequence cut short by the end returns the default Sequence: one byte,
    // U+FFFD, invalid.
    if (length == 0 || offset + length > text.size()) return {};
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four;
    // "C3 A9" gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[offset + k]);
        // Each continuation byte must be 10xxxxxx; otherwise the lead alone counts as one invalid
        // byte and decoding resumes at the next byte.
        if ((byte & 0xC0) != 0x80) return {};
        code = (code << 6) | (byte & 0x3F);
    }
    return {length, code, true};
}

std::u32string decode(std::string_view text) {
    std::u32string decoded;
    for (size_t i = 0; i < text.size();) {
        const auto character = next(text, i);
        decoded.push_back(character.codePoint);
        i += character.length;
    }
    return decoded;
}

std::string encode(std::u32string_view characters) {
    std::string encoded;
    for (char32_t c : characters) {
        if (c < 0x80) {
            encoded.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            encoded.push_back(static_cast<char>(0xC0 | (c >> 6)));
            encoded.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            encoded.push_back(static_cast<char>(0xE0 | (c >> 12)));
            encoded.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            encoded.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            encoded.push_back(static_cast<char>(0xF0 | (c >> 18)));
            encoded.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            encoded.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            encoded.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return encoded;
}

bool isValid(std::string_view text) {
    static constexpr char32_t kSmallestForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    for (size_t i = 0; i < text.size();) {
        const auto character = next(text, i);
        if (!character.valid) return false;
        // "C0 80" decodes to 0 with length 2, below the 0x80 that two bytes require, so it is
        // refused as overlong.
        if (character.codePoint < kSmallestForLength[character.length]) return false;  // overlong form
        if (character.codePoint > 0x10FFFF) return false;
        if (character.codePoint >= 0xD800 && character.codePoint <= 0xDFFF) return false;  // surrogate halves
        i += character.length;
    }
    return true;
}

}  // namespace kavri::platform::Utf8
