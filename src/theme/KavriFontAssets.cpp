/*
 * Keeps the font name and font file of each face in one lazily built, process-wide state, and
 * swaps bundle files for server downloads. The enums' raw texts link the pieces. A server face
 * name selects a key. The key's text is looked up in the server-key table. A successful download,
 * stored under that text, replaces the key's file. reset() must run before setFontAssets, because
 * reset() is what fills the server-key table. Later, KavriStyle::configure registers each file and
 * records its name through setFontName.
 */
#include "theme/KavriFontAssets.hpp"

#include "basics/AppLog.hpp"
#include "networking/KavriRESTClient.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/network/HttpClient.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {

namespace {
constexpr const char* kFontAssetsComponent = "KavriFontAssets";
}  // namespace

// Built on the first call to state(), and the bundle is searched for the default files at that
// moment. serverKeys stays empty until reset() runs. An empty transfer means
// HttpClient::performNow is used.
struct KavriFontAssets::State {
    std::map<FontFace, std::string> fontNames = defaultFontAssetNames();
    std::map<AssetFontKey, std::filesystem::path> fontURLs = defaultFontURLs();
    std::map<std::string, AssetFontKey> serverKeys;
    Transfer transfer;
};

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
    // Indexes by the enum's underlying value, so this array must list the texts in the enum's
    // declaration order; Bold, the fourth case, is index 3.
    return raw[static_cast<size_t>(face)];
}

// The match is exact and case-sensitive: "Bold" gives Bold, "bold" gives nothing.
std::optional<FontFace> FontFaces::fromRawValue(std::string_view raw) {
    for (auto face : allCases()) {
        if (rawValue(face) == raw) return face;
    }
    return std::nullopt;
}

platform::Font FontFaces::toFont(FontFace face, double size) {
    auto name = KavriFontAssets::fontNames().find(face);
    // A face without a recorded name asks for an empty name; whenever no font comes back, the
    // system font of the same size is used instead.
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
    // Same index rule as FontFaces::rawValue: the texts follow the enum's declaration order.
    return raw[static_cast<size_t>(key)];
}

const std::map<FontFace, std::string>& KavriFontAssets::defaultFontAssetNames() {
    static const auto names = [] {
        std::map<FontFace, std::string> map;
        // Builds one name per face from its raw text, e.g. Bold becomes "Wotfard-Bold".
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
    // Each face becomes a key; if two keys shared a face, the later key in map order would win,
    // but fontKeyAndFace pairs every key with a different face.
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
    // A face whose .otf file the bundle lacks gets no entry at all, so fontURLs may hold fewer
    // than five keys and configure then skips that face.
    for (const auto& [face, name] : defaultFontAssetNames()) {
        auto file = KavriBundleHelper::shared().bundle.pathForResource(name, "otf");
        auto key = fontFaceAndKey().find(face);
        if (file && key != fontFaceAndKey().end()) urls[key->second] = *file;
    }
    return urls;
}

void KavriFontAssets::mapServerKeysWithLocalKeys() {
    auto& keys = state().serverKeys;
    // Filled once only and never changed afterwards, so repeated resets leave the table as it is.
    if (!keys.empty()) return;
    // Maps each key's text to its case, e.g. "kavri_platform_font_url_bold" to
    // kavri_platform_font_url_bold.
    for (auto key : AssetFontKeys::allCases()) keys.emplace(AssetFontKeys::rawValue(key), key);
}

void KavriFontAssets::reset() {
    // Downloaded files of earlier sessions are dropped here: the paths go back to the bundle's
    // files, and the names registered from the downloads are forgotten below.
    state().fontURLs = defaultFontURLs();
    mapServerKeysWithLocalKeys();
    state().fontNames = defaultFontAssetNames();
}

void KavriFontAssets::setFontName(const std::string& name, AssetFontKey key) {
    // at() cannot throw here, because fontKeyAndFace holds every key.
    state().fontNames[fontKeyAndFace().at(key)] = name;
}

void KavriFontAssets::setTransfer(Transfer transfer) {
    state().transfer = std::move(transfer);
}

void KavriFontAssets::setFontAssets(const std::vector<std::string>& faces, const std::string& sessionKey,
                                    const KavriRESTClient& restClient) {
    if (faces.empty()) return;
    static const std::map<std::string, AssetFontKey> faceKeys{
        {"bold", AssetFontKey::kavri_platform_font_url_bold},
        {"medium", AssetFontKey::kavri_platform_font_url_medium},
        {"thin", AssetFontKey::kavri_platform_font_url_thin},
        {"regular", AssetFontKey::kavri_platform_font_url_regular},
        {"light", AssetFontKey::kavri_platform_font_url_light},
    };
    for (const auto& face : faces) {
        auto key = faceKeys.find(face);
        // Unknown texts are skipped, including capitalised ones such as "Bold".
        if (key == faceKeys.end()) continue;
        // The key goes out as its text and is looked up again in serverKeys; when buildFontURL
        // gives no address, setFontAssetURL does nothing for that face.
        setFontAssetURL(std::string(AssetFontKeys::rawValue(key->second)), restClient.buildFontURL(sessionKey, face));
    }
}

void KavriFontAssets::setFontAssetURL(const std::string& keyText, const std::optional<std::string>& address) {
    auto key = state().serverKeys.find(keyText);
    // Without an address, or before reset() has filled serverKeys, nothing is fetched and the face
    // keeps its current file.
    if (!address || key == state().serverKeys.end()) return;

    platform::HttpRequest request;
    request.url = *address;
    // The session flow waits for each download on the main queue: neither a server that stops
    // sending nor one that trickles may hold it for long.
    request.stallTimeoutSeconds = downloadTimeoutSeconds;
    request.totalTimeoutSeconds = downloadTimeoutSeconds;
    const auto& transfer = state().transfer;
    // A transfer installed with setTransfer takes the request in place of HttpClient::performNow.
    const auto response = transfer ? transfer(request) : platform::HttpClient::performNow(request);
    // Only a successful answer replaces the face's file: an error page is no font, and storing
    // it would replace a good earlier download of the face.
    if (!response.completed || response.status < 200 || response.status > 299 || response.body.empty()) {
        AppLog::info(kFontAssetsComponent, "could not download font file");
        return;
    }
    auto directories = platform::FileManager::defaultManager().documentDirectories();
    // With no documents folder the response is dropped and the key keeps its file.
    if (directories.empty()) return;
    // The file is named by the key's text with no extension, e.g.
    // <documents>/kavri_platform_font_url_thin, so a later download of the same face overwrites
    // it.
    const auto file = directories.front() / AssetFontKeys::rawValue(key->second);
    // Written beside the file and renamed over it: an interrupted write never leaves half a font.
    if (!platform::FileManager::write(file, response.body, /*atomically=*/true)) {
        AppLog::info(kFontAssetsComponent, "could not store font file");
        return;
    }
    // Only now does the key point at the new file; configure must run after this to register it.
    state().fontURLs[key->second] = file;
}

}  // namespace kavri
