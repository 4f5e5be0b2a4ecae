#pragma once

#include <cstdint>

#include "platform/dispatch/Clock.hpp"

namespace kavri {

/// Delays that the server sets in milliseconds (a message's display duration, the head-turn
/// waiting time, the wait before the rating request) or in whole seconds (the security step's
/// countdown), held to 0 … one hour before they reach the clock. The clock counts nanoseconds in
/// 64 bits, so an absurd value would overflow its arithmetic and fire at once or at a wrapped
/// time; a negative one means no wait. Values are bounded in their own unit, before any
/// conversion, since the multiplication into a smaller unit is what would overflow.
struct ServerDelay {
    static constexpr int64_t longestSeconds = 60 * 60;
    static constexpr int64_t longestMilliseconds = longestSeconds * 1000;

    static int64_t boundedMilliseconds(int64_t milliseconds);
    static platform::Duration duration(int64_t milliseconds);
    static double seconds(int64_t milliseconds);

    static int64_t boundedSeconds(int64_t seconds);
    static platform::Duration durationOfSeconds(int64_t seconds);
};

}  // namespace kavri
