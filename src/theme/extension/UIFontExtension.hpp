#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kavri {

/// Public font registration for host applications.
struct UIFontExtension {
    /// Registers the font in the file with the process's fonts and returns its PostScript name;
    /// none for a file that cannot be read (a line on standard output says so) or holds no font.
    static std::optional<std::string> registerFont(const std::filesystem::path& file);
};

}  // namespace kavri
