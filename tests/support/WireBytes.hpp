#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Hand-written MessagePack bytes for expected values and for reply frames, kept apart from the
// encoder under test: each helper writes one plainly stated form.
namespace kavri::wire {

using Bytes = std::vector<uint8_t>;

inline Bytes raw(std::initializer_list<int> bytes) {
    Bytes out;
    for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
    return out;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes bigEndian(uint64_t v, int n) {
    Bytes out;
    for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return out;
}

/// fixstr below 32 bytes, str 8 up to 254.
inline Bytes str(std::string_view s) {
    Bytes head = s.size() < 32 ? raw({0xa0 + static_cast<int>(s.size())}) : raw({0xd9, static_cast<int>(s.size())});
    return head + Bytes(s.begin(), s.end());
}

/// bin 8 (below 255 bytes).
inline Bytes bin(const Bytes& b) {
    return raw({0xc4, static_cast<int>(b.size())}) + b;
}

inline Bytes map(int n) {
    return raw({0x80 + n});
}
inline Bytes array(int n) {
    return raw({0x90 + n});
}
inline Bytes nil() {
    return raw({0xc0});
}
inline Bytes boolean(bool v) {
    return raw({v ? 0xc3 : 0xc2});
}
/// Positive fixint only.
inline Bytes fixint(int v) {
    return raw({v});
}
inline Bytes f32(float v) {
    return raw({0xca}) + bigEndian(std::bit_cast<uint32_t>(v), 4);
}
inline Bytes f64(double v) {
    return raw({0xcb}) + bigEndian(std::bit_cast<uint64_t>(v), 8);
}

/// One key with its value.
inline Bytes kv(std::string_view key, const Bytes& value) {
    return str(key) + value;
}

/// The first five entries every request writes, after a map header of `entries`.
inline Bytes requestHead(int entries, const Bytes& id, std::string_view command, std::string_view token,
                         std::string_view state) {
    return map(entries) + kv("id", id) + kv("command", str(command)) + kv("version", str("2.10.0")) +
           kv("token", str(token)) + kv("state", str(state));
}

}  // namespace kavri::wire
