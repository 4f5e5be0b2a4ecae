/*
 * Gives a nine-float row-major matrix bounds-checked element access and a one-line dump to the log
 * with each value truncated to an integer.
 */
#include "tracker/KavriTrackerResult.hpp"

#include <string>

#include "basics/AppLog.hpp"

namespace kavri {

namespace {
bool inRange(int row, int column) {
    // Each index is checked on its own, so inRange(1, 3) is false even though 1 * 3 + 3 = 6 would
    // be a valid flat index.
    return row >= 0 && row <= 2 && column >= 0 && column <= 2;
}
}  // namespace

float KavriTrackerMatrix3f::getAtRow(int row, int column) const {
    return inRange(row, column) ? values_[static_cast<size_t>(row * 3 + column)] : 0.0f;
}

void KavriTrackerMatrix3f::setAtRow(int row, int column, float value) {
    if (inRange(row, column)) values_[static_cast<size_t>(row * 3 + column)] = value;
}

void KavriTrackerMatrix3f::dump() const {
    std::string line;
    for (size_t i = 0; i < values_.size(); ++i) {
        if (i > 0) line.push_back(' ');
        // Truncation toward zero, without overflow for values outside the int range.
        const float v = values_[i];
        // NaN (v != v) prints 0, 3e9 clamps to 2147483647, and -2.7 truncates to -2.
        const long long truncated = v != v                ? 0
                                    : v >= 2147483647.0f  ? 2147483647
                                    : v <= -2147483648.0f ? -2147483648LL
                                                          : static_cast<long long>(v);
        line += std::to_string(truncated);
    }
    AppLog::print("KavriTracker", line);
}

}  // namespace kavri
