/*
 * Converts bytes to standard Base64 text and back. Encoding indexes one 64-character alphabet,
 * four characters per three input bytes, and pads the last group with '='. Decoding uses a
 * 256-entry table built from that alphabet at compile time. It maps every character first, then
 * checks length and padding, and only then packs the six-bit values into bytes.
 */
#include "platform/foundation/Base64.hpp"

#include <array>

namespace kavri::platform::Base64 {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// These markers lie outside the digit range 0..63, so one signed table entry tells a digit,
// padding and a foreign character apart.
constexpr int8_t kPadding = -2;
constexpr int8_t kUnknown = -1;

constexpr std::array<int8_t, 256> makeTable() {
    std::array<int8_t, 256> table{};
    table.fill(kUnknown);
    for (size_t i = 0; i < kAlphabet.size(); ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    table[static_cast<uint8_t>('=')] = kPadding;
    return table;
}
constexpr std::array<int8_t, 256> kTable = makeTable();

}  // namespace

std::string encode(std::span<const uint8_t> bytes) {
    std::string text;
    // Four characters per started group of three bytes: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) text.push_back(kAlphabet[(group >> shift) & 0x3F]);
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t group = uint32_t{bytes[i]} << 16;
        if (rest == 2) group |= uint32_t{bytes[i + 1]} << 8;
        text.push_back(kAlphabet[(group >> 18) & 0x3F]);
        text.push_back(kAlphabet[(group >> 12) & 0x3F]);
        // One leftover byte gives two digits and "=="; two leftover bytes give three digits and
        // one '='.
        text.push_back(rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=');
        text.push_back('=');
    }
    return text;
}

std::optional<std::vector<uint8_t>> decode(std::string_view text, bool ignoreUnknownCharacters) {
    std::vector<int8_t> values;
    values.reserve(text.size());
    for (char c : text) {
        const int8_t value = kTable[static_cast<uint8_t>(c)];
        if (value == kUnknown) {
            if (ignoreUnknownCharacters) continue;
            return std::nullopt;
        }
        values.push_back(value);
    }
    if (values.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    while (padding < values.size() && values[values.size() - 1 - padding] == kPadding) ++padding;
    // Padding is counted from the end only. Three or more trailing '=' fail here, and any '='
    // before them fails in the loop below.
    if (padding > 2) return std::nullopt;
    const size_t digits = values.size() - padding;
    for (size_t i = 0; i < digits; ++i) {
        if (values[i] == kPadding) return std::nullopt;
    }

    std::vector<uint8_t> bytes;
    bytes.reserve(values.size() / 4 * 3);
    uint32_t group = 0;
    int bits = 0;
    // Digits accumulate in group, and each time eight bits are available the top eight are
    // emitted. Three digits (18 bits) give two bytes, and the last two bits are dropped.
    for (size_t i = 0; i < digits; ++i) {
        group = (group << 6) | static_cast<uint32_t>(values[i]);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>((group >> bits) & 0xFF));
        }
    }
    return bytes;
}

}  // namespace kavri::platform::Base64
