#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "networking/websockets/core/MessagePackValue.hpp"

namespace kavri {

/// What fills itself from the entry stored under one key of a decoded map. Like every reader of
/// the protocol it changes nothing when the key is missing, nil or of a kind it does not accept.
class KeyMappable {
public:
    virtual ~KeyMappable() = default;
    virtual void map(const MessagePackMap& from, std::string_view key) = 0;
};

// Readers of the plain value types, each changing the target only for an entry of its kinds.

/// A boolean only; neither 0 nor 1 count.
void map(bool& target, const MessagePackMap& from, std::string_view key);
void map(std::string& target, const MessagePackMap& from, std::string_view key);
/// Any integer, signed or unsigned, of any width; an unsigned value beyond the signed 64-bit range
/// has no value here and leaves the target unchanged.
void map(int64_t& target, const MessagePackMap& from, std::string_view key);
/// Double precision only: a float 32 or an integer leaves the target unchanged.
void map(double& target, const MessagePackMap& from, std::string_view key);
/// Single or double precision; a double is rounded to the nearest single-precision value.
void map(float& target, const MessagePackMap& from, std::string_view key);
/// A list whose every element is a string; one element of another kind leaves the list unchanged.
/// Appends in list order.
void map(std::vector<std::string>& target, const MessagePackMap& from, std::string_view key);

/// The elements under `key` when it holds a list whose every element is a map, else null.
const MessagePackValue::Array* listOfMaps(const MessagePackMap& from, std::string_view key);

/// Reader of a list of records: when `key` holds a list whose every element is a map, appends one
/// new record per element, filled by its `map(from:)`, in list order; otherwise (missing, nil, not
/// a list, or any element that is not a map) the list stays as it was.
template <class T>
void map(std::vector<std::shared_ptr<T>>& target, const MessagePackMap& from, std::string_view key,
         const std::function<void(const T&)>& afterEach = {}) {
    const MessagePackValue::Array* elements = listOfMaps(from, key);
    if (!elements) return;
    for (const MessagePackValue& element : *elements) {
        auto record = std::make_shared<T>();
        record->map(*element.asMap());
        if (afterEach) afterEach(*record);
        target.push_back(std::move(record));
    }
}

/// Reader of a dictionary of records: when `key` holds a map, stores one new record, filled by its
/// `map(from:)`, under each entry's key whose value is a map (replacing what was stored there);
/// entries whose value is nil or not a map are skipped, records under other keys stay.
template <class T>
void map(std::map<std::string, std::shared_ptr<T>>& target, const MessagePackMap& from, std::string_view key,
         const std::function<void(T&, const std::string& entryKey)>& afterEach = {}) {
    auto entries = from.getObject(key);
    if (!entries) return;
    for (const auto& [entryKey, value] : *entries) {
        auto nested = value.asMap();
        if (!nested) continue;
        auto record = std::make_shared<T>();
        record->map(*nested);
        if (afterEach) afterEach(*record, entryKey);
        target.insert_or_assign(entryKey, std::move(record));
    }
}

}  // namespace kavri
