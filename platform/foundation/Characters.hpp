#pragma once

// Character classification and case mapping for the framework, independent of the process's
// locale: the ASCII forms for protocol texts (URLs, host names, hex escapes), and the letters,
// digits and upper case of every script for what people type (tokens).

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

/// A letter or digit of any script (Unicode code point); ASCII below 0x80.
bool isAlphanumeric(char32_t c);
/// The upper-case form of a code point of any script; ASCII below 0x80; itself when it has none.
char32_t uppercase(char32_t c);

}  // namespace kavri::platform::Characters
