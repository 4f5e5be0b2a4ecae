#pragma once

#include <optional>
#include <string>

namespace kavri {

/// One server environment: the token prefix that selects it, its REST and resource bases, its
/// WebSocket URL and the pattern of its tokens.
class KavriEndpoint {
public:
    static constexpr const char* defaultPattern = ".{3}-.{5}$";

    KavriEndpoint(std::string prefix, std::string api, std::string ai, std::string ws,
                  std::optional<std::string> pattern = std::nullopt)
        : prefix(std::move(prefix)),
          api(std::move(api)),
          ai(std::move(ai)),
          ws(std::move(ws)),
          pattern(pattern.value_or(defaultPattern)) {}

    /// Three capital letters or digits; empty for production.
    std::string prefix;
    /// REST base, ends with "/".
    std::string api;
    /// Resource base, ends with "/"; its host also carries the WebSocket channel.
    std::string ai;
    /// WebSocket URL, ends with "/ws/v1".
    std::string ws;
    /// Groups ".{n}" joined by "-" and closed by "$".
    std::string pattern;
};

}  // namespace kavri
