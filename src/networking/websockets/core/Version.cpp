#include "networking/websockets/core/Version.hpp"

#include <charconv>

namespace kavri {

int64_t Version::major(std::string_view version) {
    std::string_view first = version.substr(0, version.find('.'));
    // from_chars accepts a leading "-" but not "+"; a "+" must still be followed by a digit.
    if (!first.empty() && first.front() == '+') {
        first.remove_prefix(1);
        if (!first.empty() && first.front() == '-') return 0;
    }
    if (first.empty()) return 0;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(first.data(), first.data() + first.size(), value);
    if (error != std::errc() || end != first.data() + first.size()) return 0;
    return value;
}

}  // namespace kavri
