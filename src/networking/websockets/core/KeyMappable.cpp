/*
 * Reads plain values out of a decoded map by key, each reader writing its target only when the
 * entry exists and has an accepted kind; the float reader narrows doubles without an out-of-range
 * conversion, and the list readers check every element before changing anything.
 */
#include "networking/websockets/core/KeyMappable.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kavri {

namespace {

/// Rounds to the nearest single-precision value; beyond the largest float that is infinity
/// (a plain conversion of an out-of-range double is undefined).
float nearestFloat(double value) {
    constexpr float kLargest = std::numeric_limits<float>::max();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Halfway between the largest float and the next power of two rounds up to infinity.
    const double overflow = static_cast<double>(kLargest) + std::ldexp(1.0, 103);
    const double magnitude = std::abs(value);
    // Worked numbers: the largest float is 2^128 - 2^104, so overflow is 2^128 - 2^103; a value
    // such as 1e39 is past it and becomes infinity with its sign kept.
    if (magnitude >= overflow) return std::signbit(value) ? -kInfinity : kInfinity;
    // Magnitudes above the largest float but below the halfway point round down to it, for example
    // 2^128 - 2^104 + 2^100 gives the largest float.
    if (magnitude > static_cast<double>(kLargest)) return std::signbit(value) ? -kLargest : kLargest;
    return static_cast<float>(value);
}

}  // namespace

void map(bool& target, const MessagePackMap& from, std::string_view key) {
    if (const MessagePackValue* value = from.find(key)) {
        if (auto v = value->asBool()) target = *v;
    }
}

void map(std::string& target, const MessagePackMap& from, std::string_view key) {
    if (const MessagePackValue* value = from.find(key)) {
        if (const std::string* v = value->asString()) target = *v;
    }
}

void map(int64_t& target, const MessagePackMap& from, std::string_view key) {
    if (const MessagePackValue* value = from.find(key)) {
        if (auto v = value->asInt64()) target = *v;
    }
}

void map(double& target, const MessagePackMap& from, std::string_view key) {
    if (const MessagePackValue* value = from.find(key)) {
        if (auto v = value->asFloat64()) target = *v;
    }
}

void map(float& target, const MessagePackMap& from, std::string_view key) {
    if (const MessagePackValue* value = from.find(key)) {
        // A float 32 entry is taken as it is; a double is tried only when the entry is not a float
        // 32.
        if (auto v = value->asFloat32()) {
            target = *v;
        } else if (auto d = value->asFloat64()) {
            target = nearestFloat(*d);
        }
    }
}

void map(std::vector<std::string>& target, const MessagePackMap& from, std::string_view key) {
    const MessagePackValue* value = from.find(key);
    if (!value) return;
    const MessagePackValue::Array* elements = value->asArray();
    if (!elements) return;
    // Every element is checked before any is appended, so a list like ["a", 1] adds nothing rather
    // than just "a".
    if (!std::all_of(elements->begin(), elements->end(), [](const auto& e) { return e.asString() != nullptr; })) return;
    for (const MessagePackValue& element : *elements) target.push_back(*element.asString());
}

const MessagePackValue::Array* listOfMaps(const MessagePackMap& from, std::string_view key) {
    const MessagePackValue* value = from.find(key);
    if (!value) return nullptr;
    const MessagePackValue::Array* elements = value->asArray();
    if (!elements) return nullptr;
    // Same all-or-nothing rule, so the record readers never create records for only part of a
    // list.
    if (!std::all_of(elements->begin(), elements->end(), [](const auto& e) { return e.asMap() != nullptr; })) {
        return nullptr;
    }
    return elements;
}

}  // namespace kavri
