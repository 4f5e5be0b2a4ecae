#pragma once

#include <optional>
#include <string>

namespace kavri::platform {

enum class FontWeight { ultraLight = 200, light = 300, regular = 400, medium = 500, semibold = 600, bold = 700 };

/// A font: a family of the font registry, a weight, a slant and a size in points.
struct Font {
    std::string family;
    double pointSize = 17;
    FontWeight weight = FontWeight::regular;
    bool italic = false;

    /// The layer's system font: the shipped family in the given size and weight.
    static Font systemFont(double size, FontWeight weight = FontWeight::regular);
    static Font boldSystemFont(double size) { return systemFont(size, FontWeight::bold); }
    /// A registered face by its PostScript name ("DejaVuSans-Bold") or family name; none when
    /// no registered font has that name.
    static std::optional<Font> named(const std::string& name, double size);

    Font withSize(double size) const {
        Font f = *this;
        f.pointSize = size;
        return f;
    }
    bool operator==(const Font&) const = default;
};

}  // namespace kavri::platform
