#pragma once

#include <cstdint>

namespace kavri::platform {

/// The time of day, in the system's time zone, of a wall-clock reading (ms since 1970).
struct LocalTimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};
LocalTimeOfDay localTimeOfDay(uint64_t wallMillis);

}  // namespace kavri::platform
