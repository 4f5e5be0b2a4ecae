#pragma once

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <string>

#include "platform/ui/FontRegistry.hpp"

namespace kavri::test {

/// How many fonts of the PostScript name the process has added to its font configuration (the
/// shipped ones and those registered at run time): each keeps its copy of the font's tables for
/// the process's life.
inline int addedFontsNamed(const std::string& postScriptName) {
    auto* map = PANGO_FC_FONT_MAP(platform::FontRegistry::shared().fontMap());
    FcFontSet* set = FcConfigGetFonts(pango_fc_font_map_get_config(map), FcSetApplication);
    int count = 0;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_POSTSCRIPT_NAME, 0, &name) == FcResultMatch &&
            postScriptName == reinterpret_cast<const char*>(name)) {
            ++count;
        }
    }
    return count;
}

}  // namespace kavri::test
