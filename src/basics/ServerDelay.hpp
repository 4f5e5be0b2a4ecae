#pragma once

#include <cstdint>

#include "platform/dispatch/Clock.hpp"

namespace kavri {

/// Delays that the server sets in milliseconds (a message's display duration, the head-turn
/// waiting time, the wait before the rating request), held to 0 … one hour before they reach
/// the clock. The clock counts nanoseconds in 64 bits, so an absurd value would overflow its
/// arithmetic and fire at once or at a wrapped time; a negative one means no wait.
struct ServerDelay {
    static constexpr int64_t longestMilliseconds = 60 * 60 * 1000;

    static int64_t boundedMilliseconds(int64_t milliseconds);
    static platform::Duration duration(int64_t milliseconds);
    static double seconds(int64_t milliseconds);
};

}  // namespace kavri
