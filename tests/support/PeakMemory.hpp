#pragma once

#include <cstddef>
#include <fstream>
#include <string>

namespace kavri::test {

/// The process's peak resident memory in bytes since the last resetPeakResident().
inline size_t peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}

/// Sets the peak back to the current resident size, so that a test measures only what it does.
inline void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace kavri::test
