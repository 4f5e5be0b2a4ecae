/*
 * Writes MessagePack headers and scalars big-endian through one shared length helper, and builds a
 * map by appending each key and value straight into `data_` behind five reserved bytes. Every
 * `add` goes through `addWith`, which cuts the buffer back to its mark when the key or value
 * cannot be written, so `itemCount_` counts only items whose bytes are present. `pack()` then
 * writes the header for that count into the reserved room, drops the unused front bytes, hands the
 * buffer over and leaves a fresh five-byte buffer for the next map.
 */
#include "networking/websockets/core/MessagePackEncoder.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "basics/AppLog.hpp"

namespace kavri {

namespace {

// Emits the low `byteCount` bytes of `value`, most significant first; higher bytes are dropped, so
// a negative value cast to uint64_t yields its two's-complement low bytes.
void appendBigEndian(Bytes& out, uint64_t value, int byteCount) {
    for (int shift = (byteCount - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A length or count: the short form up to `shortLimit`, then the 1-, 2- or 4-byte forms whose
// upper bounds are one below the largest value the length field could hold.
bool appendSized(Bytes& out, uint64_t size, uint64_t shortLimit, uint8_t shortBase, int oneByteTag, uint8_t twoByteTag,
                 uint8_t fourByteTag) {
    // Example: a 16-item map is past the short limit of 15 and, since maps pass -1 as the one-byte
    // tag, becomes 0xde 0x00 0x10; a 32-byte string becomes 0xd9 0x20.
    if (size <= shortLimit) {
        out.push_back(static_cast<uint8_t>(shortBase + size));
    } else if (oneByteTag >= 0 && size <= 254) {
        out.push_back(static_cast<uint8_t>(oneByteTag));
        appendBigEndian(out, size, 1);
    } else if (size <= 65534) {
        out.push_back(twoByteTag);
        appendBigEndian(out, size, 2);
    } else if (size <= 0xffffffffULL) {
        out.push_back(fourByteTag);
        appendBigEndian(out, size, 4);
    } else {
        // No header here holds a size above 32 bits; nothing has been written on this path, so the
        // caller only has to handle false.
        return false;
    }
    return true;
}

}  // namespace

Bytes packed(std::string_view text) {
    Bytes out;
    if (!MessagePackEncoder::appendString(out, text)) return Bytes(text.begin(), text.end());
    return out;
}

bool MessagePackEncoder::appendMapHeader(Bytes& out, uint64_t count) {
    // The -1 means maps and lists have no one-byte count form, so 16 to 65534 entries take the
    // 0xde form.
    return appendSized(out, count, 15, 0x80, -1, 0xde, 0xdf);
}

bool MessagePackEncoder::appendListHeader(Bytes& out, uint64_t count) {
    return appendSized(out, count, 15, 0x90, -1, 0xdc, 0xdd);
}

bool MessagePackEncoder::appendString(Bytes& out, std::string_view text) {
    if (!appendSized(out, text.size(), 31, 0xa0, 0xd9, 0xda, 0xdb)) return false;
    out.insert(out.end(), text.begin(), text.end());
    return true;
}

bool MessagePackEncoder::appendBinary(Bytes& out, const Bytes& bytes) {
    // Byte buffers have no short form: 0xc4 covers 0 to 254.
    if (bytes.size() <= 254) {
        out.push_back(0xc4);
        appendBigEndian(out, bytes.size(), 1);
    } else if (bytes.size() <= 65534) {
        out.push_back(0xc5);
        appendBigEndian(out, bytes.size(), 2);
    } else if (bytes.size() <= 0xffffffffULL) {
        out.push_back(0xc6);
        appendBigEndian(out, bytes.size(), 4);
    } else {
        return false;
    }
    append(out, bytes);
    return true;
}

void MessagePackEncoder::appendInteger(Bytes& out, int64_t v) {
    if (v >= 0) {
        if (v <= 127) {
            // Example: 200 becomes 0xcc 0xc8, 1000 becomes 0xd1 0x03 0xe8, and 40000 takes uint 16
            // as 0xcd 0x9c 0x40.
            out.push_back(static_cast<uint8_t>(v));
        } else if (v <= 255) {
            out.push_back(0xcc);
            appendBigEndian(out, static_cast<uint64_t>(v), 1);
        } else if (v <= 32767) {
            out.push_back(0xd1);
            appendBigEndian(out, static_cast<uint64_t>(v), 2);
        } else if (v <= 65535) {
            out.push_back(0xcd);
            appendBigEndian(out, static_cast<uint64_t>(v), 2);
        } else if (v <= 2147483647) {
            out.push_back(0xd2);
            appendBigEndian(out, static_cast<uint64_t>(v), 4);
        } else {
            out.push_back(0xd3);
            appendBigEndian(out, static_cast<uint64_t>(v), 8);
        }
        return;
    }
    const auto bits = static_cast<uint64_t>(v);
    if (v >= -32) {
        // Negative fixint is the value's low byte: -1 gives 0xff and -32 gives 0xe0.
        out.push_back(static_cast<uint8_t>(bits));
    } else if (v >= -128) {
        out.push_back(0xd0);
        appendBigEndian(out, bits, 1);
    } else if (v >= -32768) {
        out.push_back(0xd1);
        appendBigEndian(out, bits, 2);
    } else if (v >= -2147483648LL) {
        out.push_back(0xd2);
        appendBigEndian(out, bits, 4);
    } else {
        out.push_back(0xd3);
        appendBigEndian(out, bits, 8);
    }
}

MessagePackEncoder& MessagePackEncoder::add(std::string_view key, std::string_view value) {
    return addWith(key, value, [value](Bytes& out) { return appendString(out, value); });
}

MessagePackEncoder& MessagePackEncoder::add(std::string_view key, bool value) {
    return addWith(key, value ? "true" : "false", [value](Bytes& out) {
        out.push_back(value ? 0xc3 : 0xc2);
        return true;
    });
}

MessagePackEncoder& MessagePackEncoder::add(std::string_view key, int64_t value) {
    return addWith(key, std::to_string(value), [value](Bytes& out) {
        appendInteger(out, value);
        return true;
    });
}

MessagePackEncoder& MessagePackEncoder::add(std::string_view key, float value) {
    return addWith(key, "float", [value](Bytes& out) {
        out.push_back(0xca);
        appendBigEndian(out, std::bit_cast<uint32_t>(value), 4);
        return true;
    });
}

MessagePackEncoder& MessagePackEncoder::add(std::string_view key, double value) {
    return addWith(key, "double", [value](Bytes& out) {
        out.push_back(0xcb);
        appendBigEndian(out, std::bit_cast<uint64_t>(value), 8);
        return true;
    });
}

MessagePackEncoder& MessagePackEncoder::add(std::string_view key, const Bytes& value) {
    // Reserves for the key, the value and up to five header bytes for each, so writing a large
    // buffer does not reallocate midway.
    data_.reserve(data_.size() + key.size() + value.size() + 10);
    return addWith(key, "<binary>", [&value](Bytes& out) { return appendBinary(out, value); });
}

MessagePackEncoder& MessagePackEncoder::add(std::string_view key, const Packable& value) {
    const Bytes packedValue = value.packed();
    // Only the key's header needs room here; the packed value already carries its own header.
    data_.reserve(data_.size() + key.size() + packedValue.size() + 5);
    return addWith(key, "<packed value>", [&packedValue](Bytes& out) {
        append(out, packedValue);
        return true;
    });
}

MessagePackEncoder& MessagePackEncoder::failed(std::string_view key, std::string_view valueText) {
    // The value text is cut to 64 characters so that a long string value does not flood the log.
    AppLog::printLine("Something went wrong while packing (" + std::string(key) + ":" +
                      std::string(valueText.substr(0, 64)) + ") :the value or its key is too large for MessagePack");
    return *this;
}

Bytes MessagePackEncoder::pack() {
    Bytes header;
    // This fails only when the count does not fit in 32 bits.
    if (!appendMapHeader(header, static_cast<uint64_t>(itemCount_))) {
        AppLog::printLine("Something went wrong while packing");
        return {};
    }
    // Put the header at the end of the room kept in front and drop the unused part in place.
    const size_t unused = kHeaderRoom - header.size();
    // Example: with 3 items the header is the single byte 0x83, so `unused` is 4; the header lands
    // at index 4 and the first 4 bytes are erased. A 20-item header takes 3 bytes and leaves 2 to
    // erase.
    std::copy(header.begin(), header.end(), data_.begin() + static_cast<std::ptrdiff_t>(unused));
    data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(unused));
    Bytes result = std::move(data_);
    // Restores the reserved room so the encoder can build another map.
    data_.assign(kHeaderRoom, 0);
    itemCount_ = 0;
    return result;
}

}  // namespace kavri
