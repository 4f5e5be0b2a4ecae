#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "networking/websockets/core/Packable.hpp"

namespace kavri {

class MessagePackMap;

/// One decoded MessagePack value. Values keep their kind: integers of every width and sign
/// decode as Integer (signed forms, positive and negative fixint) or UnsignedInteger (uint forms),
/// and single and double precision stay apart. Nested lists and maps are shared and immutable
/// once decoded, so values copy cheaply.
class MessagePackValue {
public:
    enum class Kind { Nil, Boolean, Integer, UnsignedInteger, Float32, Float64, String, Binary, Array, Map };
    using Array = std::vector<MessagePackValue>;

    MessagePackValue() = default;
    static MessagePackValue boolean(bool value);
    static MessagePackValue integer(int64_t value);
    static MessagePackValue unsignedInteger(uint64_t value);
    static MessagePackValue float32(float value);
    static MessagePackValue float64(double value);
    static MessagePackValue string(std::string value);
    static MessagePackValue binary(Bytes value);
    static MessagePackValue array(std::shared_ptr<const Array> value);
    static MessagePackValue map(std::shared_ptr<const MessagePackMap> value);

    Kind kind() const;
    bool isNil() const { return kind() == Kind::Nil; }

    // Each accessor returns the value only when it is of the accessor's kind.
    std::optional<bool> asBool() const;
    /// Any integer that has a signed 64-bit value; an unsigned value above the signed range has none.
    std::optional<int64_t> asInt64() const;
    std::optional<float> asFloat32() const;
    std::optional<double> asFloat64() const;
    const std::string* asString() const;
    const Bytes* asBinary() const;
    const Array* asArray() const;
    std::shared_ptr<const MessagePackMap> asMap() const;

private:
    using Storage = std::variant<std::monostate, bool, int64_t, uint64_t, float, double, std::string, Bytes,
                                 std::shared_ptr<const Array>, std::shared_ptr<const MessagePackMap>>;
    explicit MessagePackValue(Storage storage) : storage_(std::move(storage)) {}
    Storage storage_;
};

/// A decoded MessagePack map, looked up by string key. Entries under keys of other scalar kinds
/// are accepted by the decoder but not kept: every reader of the protocol looks up text keys, and
/// the dictionary readers skip entries whose key is not text.
class MessagePackMap {
public:
    using Entries = std::map<std::string, MessagePackValue, std::less<>>;

    /// The entry under `key`, which may be nil; null when the key is missing.
    const MessagePackValue* find(std::string_view key) const;
    /// The nested map under `key`; null when the key is missing, nil or not a map.
    std::shared_ptr<const MessagePackMap> getObject(std::string_view key) const;

    /// Stores `value` under `key`; a later value replaces an earlier one under the same key.
    void set(std::string key, MessagePackValue value);

    size_t size() const { return entries_.size(); }
    Entries::const_iterator begin() const { return entries_.begin(); }
    Entries::const_iterator end() const { return entries_.end(); }

private:
    Entries entries_;
};

}  // namespace kavri
