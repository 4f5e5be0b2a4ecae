#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "networking/websockets/core/MessagePackValue.hpp"

namespace kavri {

/// The raw values of an enumeration whose cases are numbered 0, 1, ... in declaration order and
/// whose raw value is the case name: the lookups both directions and the wire reader.
template <typename Enum, std::size_t N>
struct CaseNames {
    std::array<std::string_view, N> names;

    std::array<Enum, N> allCases() const {
        std::array<Enum, N> cases{};
        for (std::size_t i = 0; i < N; ++i) cases[i] = static_cast<Enum>(i);
        return cases;
    }

    std::string_view rawValue(Enum value) const {
        const auto index = static_cast<std::size_t>(value);
        return index < N ? names[index] : std::string_view{};
    }

    std::optional<Enum> fromRawValue(std::string_view rawValue) const {
        for (std::size_t i = 0; i < N; ++i) {
            if (names[i] == rawValue) return static_cast<Enum>(i);
        }
        return std::nullopt;
    }

    /// A string naming a case gives that case, any other string `unknown`; a missing key, nil or
    /// a value that is not a string leaves `target` unchanged.
    void map(Enum& target, const MessagePackMap& from, std::string_view key, Enum unknown) const {
        const MessagePackValue* value = from.find(key);
        if (!value) return;
        const std::string* text = value->asString();
        if (!text) return;
        target = fromRawValue(*text).value_or(unknown);
    }
};

}  // namespace kavri
