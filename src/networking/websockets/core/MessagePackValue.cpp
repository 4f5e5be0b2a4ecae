/*
 * Builds values by wrapping each kind in its own variant alternative and reads them back with
 * `std::get_if`, so an accessor answers only for its own kind and does not convert, except that an
 * in-range unsigned integer also reads as int64. Maps keep their entries in an ordered map with a
 * transparent comparator.
 */
#include "networking/websockets/core/MessagePackValue.hpp"

#include <limits>

namespace kavri {

MessagePackValue MessagePackValue::boolean(bool value) {
    return MessagePackValue(Storage(value));
}
MessagePackValue MessagePackValue::integer(int64_t value) {
    return MessagePackValue(Storage(value));
}
MessagePackValue MessagePackValue::unsignedInteger(uint64_t value) {
    return MessagePackValue(Storage(value));
}
MessagePackValue MessagePackValue::float32(float value) {
    return MessagePackValue(Storage(value));
}
MessagePackValue MessagePackValue::float64(double value) {
    return MessagePackValue(Storage(value));
}
MessagePackValue MessagePackValue::string(std::string value) {
    // `in_place_type` names the alternative outright instead of leaving the choice to the
    // variant's converting constructor.
    return MessagePackValue(Storage(std::in_place_type<std::string>, std::move(value)));
}
MessagePackValue MessagePackValue::binary(Bytes value) {
    return MessagePackValue(Storage(std::in_place_type<Bytes>, std::move(value)));
}
MessagePackValue MessagePackValue::array(std::shared_ptr<const Array> value) {
    return MessagePackValue(Storage(std::move(value)));
}
MessagePackValue MessagePackValue::map(std::shared_ptr<const MessagePackMap> value) {
    return MessagePackValue(Storage(std::move(value)));
}

MessagePackValue::Kind MessagePackValue::kind() const {
    // The order of the alternatives in Storage follows the order of Kind.
    return static_cast<Kind>(storage_.index());
}

std::optional<bool> MessagePackValue::asBool() const {
    if (const auto* v = std::get_if<bool>(&storage_)) return *v;
    return std::nullopt;
}

std::optional<int64_t> MessagePackValue::asInt64() const {
    if (const auto* v = std::get_if<int64_t>(&storage_)) return *v;
    if (const auto* v = std::get_if<uint64_t>(&storage_)) {
        // Example: 2^63 stored unsigned exceeds INT64_MAX and gives none, while 5 stored unsigned
        // gives 5.
        if (*v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return static_cast<int64_t>(*v);
    }
    return std::nullopt;
}

std::optional<float> MessagePackValue::asFloat32() const {
    // A double is not narrowed here; a Float64 value gives none.
    if (const auto* v = std::get_if<float>(&storage_)) return *v;
    return std::nullopt;
}

std::optional<double> MessagePackValue::asFloat64() const {
    if (const auto* v = std::get_if<double>(&storage_)) return *v;
    return std::nullopt;
}

const std::string* MessagePackValue::asString() const {
    return std::get_if<std::string>(&storage_);
}
const Bytes* MessagePackValue::asBinary() const {
    return std::get_if<Bytes>(&storage_);
}

const MessagePackValue::Array* MessagePackValue::asArray() const {
    // The pointer is owned by the shared array, so it stays valid as long as this value or a copy
    // of it lives.
    if (const auto* v = std::get_if<std::shared_ptr<const Array>>(&storage_)) return v->get();
    return nullptr;
}

std::shared_ptr<const MessagePackMap> MessagePackValue::asMap() const {
    if (const auto* v = std::get_if<std::shared_ptr<const MessagePackMap>>(&storage_)) return *v;
    return nullptr;
}

const MessagePackValue* MessagePackMap::find(std::string_view key) const {
    // `std::less<>` lets a string_view be looked up without building a std::string.
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

std::shared_ptr<const MessagePackMap> MessagePackMap::getObject(std::string_view key) const {
    const MessagePackValue* value = find(key);
    return value ? value->asMap() : nullptr;
}

void MessagePackMap::set(std::string key, MessagePackValue value) {
    entries_.insert_or_assign(std::move(key), std::move(value));
}

}  // namespace kavri
