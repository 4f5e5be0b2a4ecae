#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Font.hpp"

namespace kavri::platform {
struct HttpRequest;
struct HttpResponse;
}  // namespace kavri::platform

namespace kavri {

class KavriRESTClient;

/// The five faces of the framework's typeface family.
enum class FontFace { Regular, Thin, Medium, Bold, Light };

struct FontFaces {
    static const std::array<FontFace, 5>& allCases();
    /// The face's font in use at that size, or the regular system font of that size when the
    /// platform has no font of the face's recorded name.
    static platform::Font toFont(FontFace face, double size);
    /// "Regular", "Thin", "Medium", "Bold", "Light".
    static std::string_view rawValue(FontFace face);
    static std::optional<FontFace> fromRawValue(std::string_view raw);
};

/// The server's font keys; a key's case name is also the file name of its download.
enum class AssetFontKey {
    kavri_platform_font_url_regular,
    kavri_platform_font_url_thin,
    kavri_platform_font_url_medium,
    kavri_platform_font_url_bold,
    kavri_platform_font_url_light,
};

struct AssetFontKeys {
    static const std::array<AssetFontKey, 5>& allCases();
    static std::string_view rawValue(AssetFontKey key);
};

/// Per face, the font file to register and the font name in use. Every session resets the
/// faces to the default files of the framework bundle ("Wotfard-<Face>.otf"), then downloads the
/// faces the server names into the documents folder. Static members only; main queue only.
class KavriFontAssets {
public:
    KavriFontAssets() = delete;

    static const std::map<FontFace, std::string>& defaultFontAssetNames();
    static const std::map<AssetFontKey, FontFace>& fontKeyAndFace();
    static const std::map<FontFace, AssetFontKey>& fontFaceAndKey();
    static const std::map<FontFace, std::string>& fontNames();
    static const std::map<AssetFontKey, std::filesystem::path>& fontURLs();

    /// Downloads each named face ("regular", "thin", "medium", "bold", "light"; other entries are
    /// skipped) one after another on the calling thread and points its key at the stored file.
    /// Each download gives up after `downloadTimeoutSeconds`; only a 2xx answer with a body is
    /// stored, atomically, as the face's file.
    static void setFontAssets(const std::vector<std::string>& faces, const std::string& sessionKey,
                              const KavriRESTClient& restClient);
    /// Every face back to its default file and default name.
    static void reset();
    /// Records the registered font name of a key's face.
    static void setFontName(const std::string& name, AssetFontKey key);

    static constexpr long downloadTimeoutSeconds = 20;

    /// The transfer the downloads run through; tests replace it. nullptr restores the HTTPS client.
    using Transfer = std::function<platform::HttpResponse(const platform::HttpRequest&)>;
    static void setTransfer(Transfer transfer);

private:
    struct State;
    static State& state();
    static std::map<AssetFontKey, std::filesystem::path> defaultFontURLs();
    static void mapServerKeysWithLocalKeys();
    static std::map<FontFace, AssetFontKey> mapFontFaceFromKey(const std::map<AssetFontKey, FontFace>& keyAndFace);
    static void setFontAssetURL(const std::string& keyText, const std::optional<std::string>& address);
};

}  // namespace kavri
