#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Font.hpp"

typedef struct _FcConfig FcConfig;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoContext PangoContext;

namespace kavri::platform {

/// The fonts text is laid out with. It loads the project's fontconfig file and the font files
/// under resources/fonts (never the machine's own fonts), so that measured text is the same on
/// every machine, and registers further font files at run time (the platform's font
/// registration). Measurement uses 72 units per inch (a point is a unit), no hinting and
/// unrounded glyph positions, so sizes do not depend on the drawing scale.
class FontRegistry {
public:
    static FontRegistry& shared();
    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    /// The folder with fonts.conf and the shipped fonts: $KAVRI_RESOURCE_DIR/fonts when that is
    /// set, else the source tree's resources/fonts.
    static std::string fontDirectory();

    /// Registers a font file (TrueType, OpenType). Returns its PostScript name, or none when the
    /// file is missing or not a font. A face whose PostScript name is registered already (from
    /// this file, another one or the shipped fonts) is not added again: the name is returned
    /// and the earlier font stays in use under it.
    std::optional<std::string> registerFont(const std::string& path);
    /// The face registered under a PostScript or family name.
    std::optional<Font> fontNamed(const std::string& name, double size) const;
    std::vector<std::string> familyNames() const;
    /// The family of Font::systemFont.
    static constexpr const char* kSystemFamily = "DejaVu Sans";

    PangoFontMap* fontMap() const { return fontMap_; }
    /// A context for measuring text (identity transform).
    PangoContext* measureContext() const { return measureContext_; }

private:
    FontRegistry();
    /// Adds the file's face to the font configuration under its PostScript name. With mutex_
    /// held (or from the constructor).
    bool addFace(const std::string& path, const std::string& postScriptName, const Font& font);

    mutable std::mutex mutex_;
    FcConfig* config_ = nullptr;
    PangoFontMap* fontMap_ = nullptr;
    PangoContext* measureContext_ = nullptr;
    std::map<std::string, Font> faces_;  // PostScript name -> face (size 0)
};

}  // namespace kavri::platform
