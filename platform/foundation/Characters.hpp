#pragma once

// Character classification and case mapping of ASCII for protocol texts (URLs, host names, hex
// escapes), independent of the process's locale. What people type (tokens, names) follows the
// Unicode rules of every script, by ICU (basics/UnicodeText.hpp): the case of a whole text maps
// there, as one character may become several ("ß" upper-cases to "SS").

namespace kavri::platform::Characters {

constexpr bool isAsciiDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}
constexpr bool isAsciiLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
constexpr bool isAsciiAlphanumeric(char32_t c) {
    return isAsciiDigit(c) || isAsciiLetter(c);
}
constexpr char32_t asciiLowercase(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}
constexpr char32_t asciiUppercase(char32_t c) {
    return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c;
}
/// The value of a hexadecimal digit (either case); -1 for any other character.
constexpr int hexValue(char32_t c) {
    if (isAsciiDigit(c)) return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
    return -1;
}

}  // namespace kavri::platform::Characters
