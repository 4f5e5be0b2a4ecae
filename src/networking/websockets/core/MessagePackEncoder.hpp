#pragma once

#include <concepts>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "networking/websockets/core/Packable.hpp"

namespace kavri {

/// Builds one MessagePack map item by item and returns its bytes.
///
/// The forms are fixed by what the server expects and are not all the smallest ones of the
/// format: 16-bit counts and lengths stop at 65534, strings and byte buffers switch to their
/// 2-byte length at 255, positive integers from 256 use the signed 16-bit form except for 32768
/// to 65535 (uint 16), and from 65536 the signed 32- and 64-bit forms. Floats keep the width of
/// the C++ type they are added with.
///
/// An item that cannot be packed is reported on standard output and left out; the encoder stays
/// usable. One instance builds one map on one thread. Items are written straight into the buffer
/// that `pack()` hands over, behind room kept for the map header, so a large image is copied once
/// per level of nesting.
class MessagePackEncoder {
public:
    MessagePackEncoder& add(std::string_view key, std::string_view value);
    MessagePackEncoder& add(std::string_view key, const char* value) { return add(key, std::string_view(value)); }
    MessagePackEncoder& add(std::string_view key, const std::string& value) {
        return add(key, std::string_view(value));
    }
    MessagePackEncoder& add(std::string_view key, bool value);
    MessagePackEncoder& add(std::string_view key, int64_t value);
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, int64_t>) MessagePackEncoder& add(std::string_view key,
                                                                                          T value) {
        return add(key, static_cast<int64_t>(value));
    }
    MessagePackEncoder& add(std::string_view key, float value);
    MessagePackEncoder& add(std::string_view key, double value);
    MessagePackEncoder& add(std::string_view key, const Bytes& value);
    /// The value's packed bytes, unchanged.
    MessagePackEncoder& add(std::string_view key, const Packable& value);
    /// A list header, then each element's packed form in list order.
    template <class T>
    MessagePackEncoder& add(std::string_view key, const std::vector<T>& list) {
        return addWith(key, "list", [&list](Bytes& out) {
            if (!appendListHeader(out, list.size())) return false;
            for (const auto& element : list) append(out, packed(element));
            return true;
        });
    }
    /// A map header, then each entry's key and its value's packed form, in the map's order.
    template <class T>
    MessagePackEncoder& add(std::string_view key, const std::map<std::string, T>& dictionary) {
        return addWith(key, "map", [&dictionary](Bytes& out) {
            if (!appendMapHeader(out, dictionary.size())) return false;
            for (const auto& [entryKey, entry] : dictionary) {
                if (!appendString(out, entryKey)) return false;
                append(out, packed(entry));
            }
            return true;
        });
    }

    /// The finished map: its header for the item count, then the items; the encoder is empty
    /// afterwards. An empty buffer when the header cannot be built.
    Bytes pack();

    int64_t itemCount() const { return itemCount_; }

    // The header and scalar forms, shared with whatever packs single values.
    static bool appendMapHeader(Bytes& out, uint64_t count);
    static bool appendListHeader(Bytes& out, uint64_t count);
    static bool appendString(Bytes& out, std::string_view text);
    static bool appendBinary(Bytes& out, const Bytes& bytes);
    static void appendInteger(Bytes& out, int64_t value);

private:
    /// The largest map header, written in front of the items by `pack()`.
    static constexpr size_t kHeaderRoom = 5;

    static void append(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
    /// Writes the key, then the value by `writeValue`; when either fails, nothing of the item stays
    /// and the failure is reported.
    template <class WriteValue>
    MessagePackEncoder& addWith(std::string_view key, std::string_view valueText, WriteValue writeValue) {
        const size_t mark = data_.size();
        if (!appendString(data_, key) || !writeValue(data_)) {
            data_.resize(mark);
            return failed(key, valueText);
        }
        ++itemCount_;
        return *this;
    }
    MessagePackEncoder& failed(std::string_view key, std::string_view valueText);

    Bytes data_ = Bytes(kHeaderRoom, 0);
    int64_t itemCount_ = 0;
};

}  // namespace kavri
