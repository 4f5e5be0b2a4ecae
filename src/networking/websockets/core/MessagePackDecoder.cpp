/*
 * Decodes one MessagePack buffer into a shared map, refusing bad input instead of throwing. The
 * constructor counts the buffer, rejects oversized data and then runs a Reader, which walks the
 * bytes recursively under three limits: nesting depth, a budget of values per message, and claimed
 * counts checked against the bytes left. Each read returns an empty optional on failure after
 * recording the first reason, which the constructor logs; a top-level value that is not a map
 * leaves the object null.
 */
#include "networking/websockets/core/MessagePackDecoder.hpp"

#include <atomic>
#include <bit>
#include <exception>
#include <string>
#include <string_view>

#include "basics/AppLog.hpp"
#include "platform/foundation/Utf8.hpp"

namespace kavri {

namespace {

/// Why a decode stopped; carried as a value so that no exception crosses the reader.
struct DecodeError {
    // Every call to fail passes a string literal, so this view never outlives its characters.
    std::string_view description;
};

// Walks one buffer front to back; position_ only advances, and each container's elements are read
// in place by recursion.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> data) : data_(data) {}

    std::optional<MessagePackValue> readValue(int depth) {
        // The top value is depth 0 and each key, value or element of a container is one deeper, so
        // nesting past kMaxDepth levels fails.
        if (depth > MessagePackDecoder::kMaxDepth) return fail("nesting too deep");
        // Every value, containers included, spends one unit before its tag is read.
        if (!spendValue()) return std::nullopt;
        const auto tag = readByte();
        if (!tag) return std::nullopt;
        const uint8_t t = *tag;
        // Positive fixint: the tag itself is the value, 0 to 127.
        if (t <= 0x7f) return MessagePackValue::integer(t);
        // Negative fixint: read as a signed byte, so 0xe0 is -32 and 0xff is -1.
        if (t >= 0xe0) return MessagePackValue::integer(static_cast<int8_t>(t));
        // Fixmap, fixarray and fixstr carry their count or length in the tag's low bits: 0x83 is a
        // map of 3 entries, 0xa5 a string of 5 bytes.
        if (t >= 0x80 && t <= 0x8f) return readMap(t & 0x0f, depth);
        if (t >= 0x90 && t <= 0x9f) return readArray(t & 0x0f, depth);
        if (t >= 0xa0 && t <= 0xbf) return readString(t & 0x1f);
        switch (t) {
            case 0xc0: return MessagePackValue();
            case 0xc2: return MessagePackValue::boolean(false);
            case 0xc3: return MessagePackValue::boolean(true);
            case 0xc4: return readSized(1, [this](uint64_t n) { return readBinary(n); });
            case 0xc5: return readSized(2, [this](uint64_t n) { return readBinary(n); });
            case 0xc6: return readSized(4, [this](uint64_t n) { return readBinary(n); });
            case 0xca: {
                auto bits = readBigEndian(4);
                if (!bits) return std::nullopt;
                // The four bytes are the float's bit pattern, reinterpreted rather than converted.
                return MessagePackValue::float32(std::bit_cast<float>(static_cast<uint32_t>(*bits)));
            }
            case 0xcb: {
                auto bits = readBigEndian(8);
                if (!bits) return std::nullopt;
                return MessagePackValue::float64(std::bit_cast<double>(*bits));
            }
            case 0xcc: return readUnsigned(1);
            case 0xcd: return readUnsigned(2);
            case 0xce: return readUnsigned(4);
            case 0xcf: return readUnsigned(8);
            case 0xd0: return readSigned(1);
            case 0xd1: return readSigned(2);
            case 0xd2: return readSigned(4);
            case 0xd3: return readSigned(8);
            case 0xd9: return readSized(1, [this](uint64_t n) { return readString(n); });
            case 0xda: return readSized(2, [this](uint64_t n) { return readString(n); });
            case 0xdb: return readSized(4, [this](uint64_t n) { return readString(n); });
            case 0xdc: return readSized(2, [this, depth](uint64_t n) { return readArray(n, depth); });
            case 0xdd: return readSized(4, [this, depth](uint64_t n) { return readArray(n, depth); });
            case 0xde: return readSized(2, [this, depth](uint64_t n) { return readMap(n, depth); });
            case 0xdf: return readSized(4, [this, depth](uint64_t n) { return readMap(n, depth); });
            case 0xc1: return fail("the unused type byte 0xc1");
            // The tags left, 0xc7 to 0xc9 and 0xd4 to 0xd8, are extensions; meeting one fails the
            // whole decode.
            default: return fail("an extension type, which is not accepted");
        }
    }

    const std::optional<DecodeError>& error() const { return error_; }

private:
    size_t remaining() const { return data_.size() - position_; }

    /// Takes one value from the message's budget; fails when none is left.
    bool spendValue() {
        if (valuesLeft_ == 0) {
            fail("the message holds more values than one message may");
            return false;
        }
        --valuesLeft_;
        return true;
    }

    /// Whether the budget still covers `count` more values. Checked at a container's header, so
    /// that an oversized container is refused before anything is reserved or read for it.
    bool budgetCovers(uint64_t count) {
        // This only checks; the elements spend their own units as each is read.
        if (count <= valuesLeft_) return true;
        fail("the message holds more values than one message may");
        return false;
    }

    // Only the first reason is kept, since an inner failure makes every enclosing read fail too;
    // returning nullopt lets callers write return fail(...).
    std::nullopt_t fail(std::string_view description) {
        if (!error_) error_ = DecodeError{description};
        return std::nullopt;
    }

    std::optional<uint8_t> readByte() {
        if (remaining() < 1) return fail("the data ends inside a value");
        return data_[position_++];
    }

    std::optional<uint64_t> readBigEndian(int byteCount) {
        if (remaining() < static_cast<size_t>(byteCount)) return fail("the data ends inside a value");
        uint64_t value = 0;
        // Big-endian: bytes 0x01 0x02 give 0x0102, which is 258.
        for (int i = 0; i < byteCount; ++i) value = (value << 8) | data_[position_++];
        return value;
    }

    template <class Then>
    std::optional<MessagePackValue> readSized(int lengthBytes, Then then) {
        auto length = readBigEndian(lengthBytes);
        if (!length) return std::nullopt;
        return then(*length);
    }

    std::optional<MessagePackValue> readUnsigned(int byteCount) {
        auto value = readBigEndian(byteCount);
        if (!value) return std::nullopt;
        // Kept unsigned, so values above the signed 64-bit range survive decoding.
        return MessagePackValue::unsignedInteger(*value);
    }

    std::optional<MessagePackValue> readSigned(int byteCount) {
        auto value = readBigEndian(byteCount);
        if (!value) return std::nullopt;
        // Sign-extend from the field's width.
        const int unusedBits = 64 - byteCount * 8;
        // Shift the field to the top, then back arithmetically: 0xfffe over 2 bytes becomes
        // 0xfffe000000000000 and then -2; for 8 bytes the shift is zero.
        const auto extended = static_cast<int64_t>(*value << unusedBits) >> unusedBits;
        return MessagePackValue::integer(extended);
    }

    std::optional<MessagePackValue> readString(uint64_t length) {
        // A claimed length past the end fails before any byte is touched, so nothing is read
        // beyond the buffer.
        if (length > remaining()) return fail("a string is longer than the data that follows");
        const uint8_t* start = data_.data() + position_;
        // Checked before position_ advances; text that is not UTF-8 fails the whole decode rather
        // than being stored.
        if (!platform::Utf8::isValid(std::string_view(reinterpret_cast<const char*>(start), length)))
            return fail("a string is not valid UTF-8");
        position_ += length;
        return MessagePackValue::string(std::string(reinterpret_cast<const char*>(start), length));
    }

    std::optional<MessagePackValue> readBinary(uint64_t length) {
        if (length > remaining()) return fail("a byte buffer is longer than the data that follows");
        const uint8_t* start = data_.data() + position_;
        position_ += length;
        // The bytes are copied, so the value stays valid after the buffer is gone.
        return MessagePackValue::binary(Bytes(start, start + length));
    }

    std::optional<MessagePackValue> readArray(uint64_t count, int depth) {
        // Every element takes at least one byte, so a larger count cannot be true.
        if (count > remaining()) return fail("a list counts more elements than the data can hold");
        // Checked before reserve, so a huge claimed count cannot cause a large allocation.
        if (!budgetCovers(count)) return std::nullopt;
        // Empty lists share one static instance instead of allocating.
        if (count == 0) return MessagePackValue::array(emptyArray());
        auto elements = std::make_shared<MessagePackValue::Array>();
        elements->reserve(count);
        for (uint64_t i = 0; i < count; ++i) {
            auto element = readValue(depth + 1);
            if (!element) return std::nullopt;
            elements->push_back(std::move(*element));
        }
        return MessagePackValue::array(std::move(elements));
    }

    std::optional<MessagePackValue> readMap(uint64_t count, int depth) {
        // Every entry takes at least two bytes, a key and a value.
        if (count > remaining() / 2) return fail("a map counts more entries than the data can hold");
        // Two units per entry, for key and value; count is at most half the bytes left, so 2 *
        // count cannot overflow.
        if (!budgetCovers(2 * count)) return std::nullopt;
        if (count == 0) return MessagePackValue::map(emptyMap());
        auto map = std::make_shared<MessagePackMap>();
        for (uint64_t i = 0; i < count; ++i) {
            auto key = readValue(depth + 1);
            if (!key) return std::nullopt;
            const auto kind = key->kind();
            if (kind == MessagePackValue::Kind::Nil || kind == MessagePackValue::Kind::Array ||
                kind == MessagePackValue::Kind::Map) {
                return fail("a map key is nil, a list or a map");
            }
            auto value = readValue(depth + 1);
            if (!value) return std::nullopt;
            // Only string keys are kept: an entry keyed by an integer, boolean, float or binary
            // value is still read, so the position stays right, and then dropped.
            if (const std::string* text = key->asString()) map->set(*text, std::move(*value));
        }
        return MessagePackValue::map(std::move(map));
    }

    static const std::shared_ptr<const MessagePackValue::Array>& emptyArray() {
        static const auto empty = std::make_shared<const MessagePackValue::Array>();
        return empty;
    }

    static const std::shared_ptr<const MessagePackMap>& emptyMap() {
        static const auto empty = std::make_shared<const MessagePackMap>();
        return empty;
    }

    std::span<const uint8_t> data_;
    size_t position_ = 0;
    // A Reader is built per decode, so each buffer starts with the full budget.
    uint64_t valuesLeft_ = MessagePackDecoder::kMaxValues;
    std::optional<DecodeError> error_;
};

// Relaxed order, since the count guards no other data.
std::atomic<uint64_t> decodedBufferCount{0};

}  // namespace

uint64_t MessagePackDecoder::buffersDecoded() {
    return decodedBufferCount.load(std::memory_order_relaxed);
}

MessagePackDecoder::MessagePackDecoder(std::span<const uint8_t> data) {
    // Counted before the size check, so refused oversized buffers are counted too.
    decodedBufferCount.fetch_add(1, std::memory_order_relaxed);
    std::string failure;
    try {
        // An oversized buffer is refused without reading a byte.
        if (data.size() > kMaxMessageBytes) {
            failure = "the message is larger than one message may be";
        } else {
            Reader reader(data);
            // Only the first value is read; any bytes after it are not examined.
            auto value = reader.readValue(0);
            if (value) {
                // A decoded value that is not a map leaves object_ null and returns without
                // logging.
                object_ = value->asMap();
                return;
            }
            failure = reader.error() ? reader.error()->description : "unknown failure";
        }
    } catch (const std::exception& e) {
        // Allocation failures are the only exceptions the reader can meet; none leaves here.
        failure = e.what();
    }
    // Reached only after a failure; object_ stays null, which DecodedFrame reports as a frame with
    // no map.
    AppLog::printLine("Something went wrong while unpacking data: " + failure);
}

}  // namespace kavri
