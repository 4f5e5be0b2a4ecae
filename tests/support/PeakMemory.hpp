#pragma once

#include <cstddef>
#include <fstream>
#include <functional>
#include <string>

namespace kavri::test {

/// A field of /proc/self/status in kB ("VmHWM", "VmRSS"); 0 where it is missing.
inline size_t statusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) return std::stoull(line.substr(field.size() + 1));
    }
    return 0;
}

/// The process's peak resident memory in bytes since the last resetPeakResident().
inline size_t peakResidentBytes() {
    return statusKiB("VmHWM") * 1024;
}

/// Sets the peak back to the current resident size, so that a test measures only what it does.
inline void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

/// Measures how far the process's peak resident memory rises above what it holds when made.
/// Where the kernel cannot reset the peak, the figure only comes out high.
class PeakMemory {
public:
    PeakMemory() {
        resetPeakResident();
        baseKiB_ = statusKiB("VmRSS");
    }
    double riseMiB() const {
        const size_t peak = statusKiB("VmHWM");
        return peak > baseKiB_ ? static_cast<double>(peak - baseKiB_) / 1024.0 : 0.0;
    }

private:
    size_t baseKiB_ = 0;
};

/// The resident memory `operation` adds at its peak, in MiB.
inline double peakMegabytesDuring(const std::function<void()>& operation) {
    const PeakMemory memory;
    operation();
    return memory.riseMiB();
}

}  // namespace kavri::test
