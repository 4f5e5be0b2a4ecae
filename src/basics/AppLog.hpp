#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace kavri {

/// Diagnostic lines on standard output, "HH:mm:ss.SSS | component | message", filtered by a
/// level per component with a global level as fallback. Callable from any thread; each line is
/// written whole.
class AppLog {
public:
    enum class Level { Info, Debug, Warn, Error };

    static Level globalLevel();
    static const std::map<std::string, Level, std::less<>>& componentLevels();
    /// The component's own level when it has one, else the global level.
    static Level effectiveLevel(std::string_view component);

    /// Written at Info and Debug.
    static void info(std::string_view component, std::string_view message);
    /// Written at Debug only.
    static void debug(std::string_view component, std::string_view message);
    /// Written at Info, Debug and Warn, as "WARNING: " followed by the message.
    static void warn(std::string_view component, std::string_view message);
    /// Written whatever the levels; error lines are written with it as "ERROR: " + message.
    static void print(std::string_view component, std::string_view message);

    /// Writes `text` and a line break to standard output in one write, whatever the levels, so
    /// that a line printed on another thread at the same moment never lands inside it (as it can
    /// between the parts of a line written piece by piece). Goes through std::cout, whose buffer a
    /// test may replace.
    static void printLine(std::string_view text);

    /// Formats one line (without the line break) at the given wall-clock time.
    static std::string formatLine(uint64_t wallMillis, std::string_view component, std::string_view message);

    /// Replaces standard output as the destination of whole lines (tests capture lines with it);
    /// nullptr restores standard output.
    using Sink = std::function<void(const std::string& line)>;
    static void setSink(Sink sink);
};

}  // namespace kavri
