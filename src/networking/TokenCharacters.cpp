#include "networking/TokenCharacters.hpp"

#include <algorithm>

namespace kavri {

std::u32string TokenCharacters::decode(const std::string& text) {
    std::u32string decoded;
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            decoded.push_back(0xFFFD);  // a stray byte is one (invalid) character
            ++i;
            continue;
        }
        char32_t code = length == 1 ? byte : byte & (0x7F >> length);
        bool valid = true;
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            code = (code << 6) | (next & 0x3F);
        }
        decoded.push_back(valid ? code : char32_t{0xFFFD});
        i += valid ? length : 1;
    }
    return decoded;
}

std::string TokenCharacters::encode(const std::u32string& characters) {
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

size_t TokenCharacters::countWithoutDashes(const std::string& token) {
    const auto characters = decode(token);
    return static_cast<size_t>(
        std::count_if(characters.begin(), characters.end(), [](char32_t c) { return c != U'-'; }));
}

}  // namespace kavri
