#pragma once

#include <cstdint>
#include <string_view>

namespace kavri {

/// The protocol version every message built here carries, and how the session start compares
/// it with the server's.
class Version {
public:
    static constexpr std::string_view LIB_VERSION = "2.10.0";

    /// The number before the first "." as a signed 64-bit integer: an optional single sign and
    /// one or more ASCII digits, nothing else. 0 when it does not parse or is out of range.
    static int64_t major(std::string_view version);
};

}  // namespace kavri
