/*
 * Converts wall-clock milliseconds to local time via localtime_r; the millisecond part is dropped.
 */
#include "platform/dispatch/LocalTime.hpp"

#include <ctime>

namespace kavri::platform {

LocalTimeOfDay localTimeOfDay(uint64_t wallMillis) {
    const std::time_t seconds = static_cast<std::time_t>(wallMillis / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace kavri::platform
