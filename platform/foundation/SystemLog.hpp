#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kavri::platform {

/// Plain diagnostic lines of platform-facing code (camera controllers, image processing) on
/// standard output, without the framework logger's time stamp and levels. Callable from any
/// thread; each line is written whole.
class SystemLog {
public:
    static void print(std::string_view line);

    /// Replaces standard output as the destination (tests collect lines with it); nullptr
    /// restores standard output.
    using Sink = std::function<void(const std::string& line)>;
    static void setSink(Sink sink);
};

}  // namespace kavri::platform
