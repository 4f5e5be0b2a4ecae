/*
 * Builds a private fontconfig configuration from the font directory's fonts.conf and font files,
 * then a Pango cairo font map and measuring context on top of it; shared() creates it once.
 * FreeType reads each file's PostScript name, family, weight and slant into faces_, the map that
 * fontNamed and familyNames search under mutex_. registerFont adds a file later only when its
 * PostScript name is new, then tells the font map its configuration changed.
 */
#include "platform/ui/FontRegistry.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>

namespace kavri::platform {
namespace {

FontWeight weightOf(FT_Face face) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // Without an OS/2 table only the bold flag counts, giving 700 or 400.
    int weight = os2 ? os2->usWeightClass : ((face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400);
    // Each band ends halfway to the next step: 620 is semibold, 660 bold.
    if (weight <= 250) return FontWeight::ultraLight;
    if (weight <= 350) return FontWeight::light;
    if (weight <= 450) return FontWeight::regular;
    if (weight <= 550) return FontWeight::medium;
    if (weight <= 650) return FontWeight::semibold;
    return FontWeight::bold;
}

// The face in a font file: its PostScript name and what text asks for it by. Nothing when the
// file is missing, holds no font, or its font has no PostScript or family name.
std::optional<std::pair<std::string, Font>> readFace(const std::string& path) {
    FT_Library library;
    // Each call opens and closes its own FreeType library, so readFace shares no FreeType state
    // with other calls.
    if (FT_Init_FreeType(&library) != 0) return std::nullopt;
    std::optional<std::pair<std::string, Font>> read;
    FT_Face face;
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
        const char* ps = FT_Get_Postscript_Name(face);
        if (ps && face->family_name) {
            read.emplace(ps,
                         Font{face->family_name, 0, weightOf(face), (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0});
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return read;
}

}  // namespace

std::string FontRegistry::fontDirectory() {
    // An empty variable counts as unset.
    if (const char* dir = std::getenv("KAVRI_RESOURCE_DIR"); dir && *dir) return std::string(dir) + "/fonts";
    return std::string(KAVRI_RESOURCE_DIR) + "/fonts";
}

FontRegistry& FontRegistry::shared() {
    static FontRegistry* registry = new FontRegistry();  // lives for the process; pango keeps pointers into it
    return *registry;
}

FontRegistry::FontRegistry() {
    std::string dir = fontDirectory();
    config_ = FcConfigCreate();
    std::string conf = dir + "/fonts.conf";
    // FcFalse: fontconfig does not report a missing file.
    FcConfigParseAndLoad(config_, reinterpret_cast<const FcChar8*>(conf.c_str()), FcFalse);
    std::error_code ec;
    // A sorted set, so files are added in path order; where two files share a PostScript name, the
    // later one's entry replaces the earlier in faces_.
    std::set<std::string> files;
    // With an error code, a missing or unreadable directory yields no files instead of throwing.
    for (auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        auto ext = entry.path().extension().string();
        if (ext == ".ttf" || ext == ".otf") files.insert(entry.path().string());
    }
    for (auto& file : files) {
        if (auto face = readFace(file)) addFace(file, face->first, face->second);
    }
    FcConfigBuildFonts(config_);

    fontMap_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_), config_);
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap_), 72.0);
    measureContext_ = pango_font_map_create_context(fontMap_);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(measureContext_, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(measureContext_, FALSE);
}

bool FontRegistry::addFace(const std::string& path, const std::string& postScriptName, const Font& font) {
    // faces_ changes only after fontconfig accepts the file.
    if (!FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(path.c_str()))) return false;
    faces_[postScriptName] = font;
    return true;
}

std::optional<std::string> FontRegistry::registerFont(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto face = readFace(path);
    if (!face) return std::nullopt;
    const auto& [name, font] = *face;
    // One registration per PostScript name for the process's life: the earlier font stays in
    // use under its name. Every session registers its fonts again, the server's written anew
    // each time, and each addition would keep its copy of the font's tables until the end.
    if (faces_.count(name)) return name;
    if (!addFace(path, name, font)) return std::nullopt;
    // Without this the font map keeps its cached font set and does not see the new face.
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(fontMap_));
    return name;
}

std::optional<Font> FontRegistry::fontNamed(const std::string& name, double size) const {
    std::lock_guard lock(mutex_);
    // The PostScript name is tried first; a family name then matches only its regular upright
    // face, so a family registered only in bold gives none.
    if (auto it = faces_.find(name); it != faces_.end()) return it->second.withSize(size);
    for (auto& [ps, font] : faces_) {
        if (font.family == name && font.weight == FontWeight::regular && !font.italic) return font.withSize(size);
    }
    return std::nullopt;
}

std::vector<std::string> FontRegistry::familyNames() const {
    std::lock_guard lock(mutex_);
    std::set<std::string> families;
    // The set drops the repeats of a family's several faces and sorts the names.
    for (auto& [ps, font] : faces_) families.insert(font.family);
    return {families.begin(), families.end()};
}

Font Font::systemFont(double size, FontWeight weight) {
    return {FontRegistry::kSystemFamily, size, weight, false};
}

std::optional<Font> Font::named(const std::string& name, double size) {
    return FontRegistry::shared().fontNamed(name, size);
}

}  // namespace kavri::platform
