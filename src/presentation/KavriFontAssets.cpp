/*
 * Keeps the font setup for the whole process: the font name each face uses, the bundled font file
 * for each asset key, and a lookup from server key strings to local keys. The names, files and
 * server keys live in one State that is created on first use. The default names are a fixed prefix
 * plus the face's raw value, and each default file is the bundle's .otf resource of that name.
 * setFontName overrides the name for one face and reset restores the defaults. FontFaces::toFont
 * reads the current names, so a renamed face affects only fonts made after the change.
 */
#include "presentation/KavriFontAssets.hpp"

#include "presentation/helper/KavriBundleHelper.hpp"

namespace kavri {

struct KavriFontAssets::State {
    std::map<FontFace, std::string> fontNames = defaultFontAssetNames();
    std::map<AssetFontKey, std::filesystem::path> fontURLs = defaultFontURLs();
    std::map<std::string, AssetFontKey> serverKeys;
};

// The State is built on the first call, which runs defaultFontAssetNames and defaultFontURLs and
// so reads the bundle at that moment.
KavriFontAssets::State& KavriFontAssets::state() {
    static State state;
    return state;
}

const std::array<FontFace, 5>& FontFaces::allCases() {
    static constexpr std::array<FontFace, 5> all{FontFace::Regular, FontFace::Thin, FontFace::Medium, FontFace::Bold,
                                                 FontFace::Light};
    return all;
}

std::string_view FontFaces::rawValue(FontFace face) {
    static constexpr std::array<std::string_view, 5> raw{"Regular", "Thin", "Medium", "Bold", "Light"};
    // Indexes by the enum's underlying value, so this array must list the faces in the same order
    // as FontFace's numbering, which allCases also follows.
    return raw[static_cast<size_t>(face)];
}

std::optional<FontFace> FontFaces::fromRawValue(std::string_view raw) {
    for (auto face : allCases()) {
        if (rawValue(face) == raw) return face;
    }
    return std::nullopt;
}

platform::Font FontFaces::toFont(FontFace face, double size) {
    auto name = KavriFontAssets::fontNames().find(face);
    // A face with no name entry asks for a font named by the empty string; whenever the platform
    // finds no font, the system font of the same size is returned instead.
    auto font = platform::Font::named(name == KavriFontAssets::fontNames().end() ? std::string() : name->second, size);
    return font ? *font : platform::Font::systemFont(size);
}

const std::array<AssetFontKey, 5>& AssetFontKeys::allCases() {
    static constexpr std::array<AssetFontKey, 5> all{
        AssetFontKey::kavri_platform_font_url_regular, AssetFontKey::kavri_platform_font_url_thin,
        AssetFontKey::kavri_platform_font_url_medium, AssetFontKey::kavri_platform_font_url_bold,
        AssetFontKey::kavri_platform_font_url_light};
    return all;
}

std::string_view AssetFontKeys::rawValue(AssetFontKey key) {
    static constexpr std::array<std::string_view, 5> raw{
        "kavri_platform_font_url_regular", "kavri_platform_font_url_thin", "kavri_platform_font_url_medium",
        "kavri_platform_font_url_bold", "kavri_platform_font_url_light"};
    return raw[static_cast<size_t>(key)];
}

const std::map<FontFace, std::string>& KavriFontAssets::defaultFontAssetNames() {
    static const auto names = [] {
        std::map<FontFace, std::string> map;
        // Example: FontFace::Bold gets the prefix followed by "Bold", which is also the resource
        // name looked up in defaultFontURLs.
        for (auto face : FontFaces::allCases()) map.emplace(face, "Wotfard-" + std::string(FontFaces::rawValue(face)));
        return map;
    }();
    return names;
}

const std::map<AssetFontKey, FontFace>& KavriFontAssets::fontKeyAndFace() {
    static const std::map<AssetFontKey, FontFace> map{
        {AssetFontKey::kavri_platform_font_url_regular, FontFace::Regular},
        {AssetFontKey::kavri_platform_font_url_thin, FontFace::Thin},
        {AssetFontKey::kavri_platform_font_url_medium, FontFace::Medium},
        {AssetFontKey::kavri_platform_font_url_bold, FontFace::Bold},
        {AssetFontKey::kavri_platform_font_url_light, FontFace::Light},
    };
    return map;
}

std::map<FontFace, AssetFontKey> KavriFontAssets::mapFontFaceFromKey(
    const std::map<AssetFontKey, FontFace>& keyAndFace) {
    std::map<FontFace, AssetFontKey> inverse;
    // Inverts key to face. If two keys shared a face, the later key in map order would win, but
    // the five pairs in fontKeyAndFace are one-to-one.
    for (const auto& [key, face] : keyAndFace) inverse[face] = key;
    return inverse;
}

const std::map<FontFace, AssetFontKey>& KavriFontAssets::fontFaceAndKey() {
    static const auto map = mapFontFaceFromKey(fontKeyAndFace());
    return map;
}

const std::map<FontFace, std::string>& KavriFontAssets::fontNames() {
    return state().fontNames;
}

const std::map<AssetFontKey, std::filesystem::path>& KavriFontAssets::fontURLs() {
    return state().fontURLs;
}

std::map<AssetFontKey, std::filesystem::path> KavriFontAssets::defaultFontURLs() {
    std::map<AssetFontKey, std::filesystem::path> urls;
    for (const auto& [face, name] : defaultFontAssetNames()) {
        // A face whose .otf resource is not in the bundle, or that has no asset key, is left out,
        // so the result can hold fewer than five entries.
        auto file = KavriBundleHelper::shared().bundle.pathForResource(name, "otf");
        auto key = fontFaceAndKey().find(face);
        if (file && key != fontFaceAndKey().end()) urls[key->second] = *file;
    }
    return urls;
}

void KavriFontAssets::mapServerKeysWithLocalKeys() {
    auto& keys = state().serverKeys;
    // Filled only once, and later calls keep the existing map. Each key is the enum's raw string,
    // e.g. "kavri_platform_font_url_bold" maps to that same case.
    if (!keys.empty()) return;
    for (auto key : AssetFontKeys::allCases()) keys.emplace(AssetFontKeys::rawValue(key), key);
}

// Restores files and names to their defaults and re-reads the bundle for the files; the server key
// map is filled if empty but never cleared.
void KavriFontAssets::reset() {
    state().fontURLs = defaultFontURLs();
    mapServerKeysWithLocalKeys();
    state().fontNames = defaultFontAssetNames();
}

void KavriFontAssets::setFontName(const std::string& name, AssetFontKey key) {
    // at() throws for a key absent from fontKeyAndFace, but all five keys are listed there.
    // operator[] overwrites the face's current name.
    state().fontNames[fontKeyAndFace().at(key)] = name;
}

}  // namespace kavri
