#pragma once

#include <optional>
#include <string>

namespace kavri {

/// The "result" of a verdict reply, none when the reply carried no data.
template <class Response>
std::optional<bool> verdictOf(const Response& reply) {
    return reply.hasDataMap() ? std::optional(reply.data->result) : std::nullopt;
}

/// A server verdict as the face services log it: "Optional(true)", "Optional(false)", or "nil"
/// when the reply carried no data, so that a missing verdict reads differently from a negative one.
inline std::string describeVerdict(std::optional<bool> verdict) {
    if (!verdict) return "nil";
    return *verdict ? "Optional(true)" : "Optional(false)";
}

}  // namespace kavri
