#include "theme/KavriAnimationAssets.hpp"

#include <filesystem>
#include <set>
#include <unordered_map>

#include "basics/AppLog.hpp"
#include "basics/Trimming.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/URL.hpp"

namespace kavri {

namespace {

constexpr const char* kComponent = "KavriAnimationAssets";

struct KeyRow {
    const char* caseName;
    const char* rawValue;
    const char* builtInDefault;  // name of a JSON resource of the framework bundle, or none
};

constexpr std::array<KeyRow, AssetAnimationKeys::count> kRows{
    {{"kavri_platform_global_animationUrl_flash", "animation_flashlight.json", "flashlight_icon"},
     {"kavri_platform_global_animationUrl_loading", "animation_loading.json", "loading"},
     {"kavri_platform_global_animationUrl_checkmark", "animation_checkmark.json", "checkmark"},
     {"kavri_platform_global_animationUrl_warning", "kavri_platform_global_animationUrl_warning", nullptr},
     {"kavri_platform_global_animationUrl_checkbox", "animation_checkbox.json", "checkbox_green_btn"},
     {"kavri_platform_global_animationUrl_close", "animation_close.json", "close_X_btn"},
     {"kavri_platform_intro_animationUrl_iddoc", "animation_intro_id_doc.json", "iddoc_intro"},
     {"kavri_platform_intro_animationUrl_lighting", "animation_intro_lighting.json", "lighting_intro"},
     {"kavri_platform_intro_animationUrl_selfie", "animation_intro_selfie.json", "selfie_intro"},
     {"kavri_platform_ocr_instruction_animationUrl_front", "animation_id_front.json", "cardFRONT"},
     {"kavri_platform_ocr_instruction_animationUrl_back", "animation_id_back.json", "cardBACK"},
     {"kavri_platform_ocr_instruction_animationUrl_paper_back",
      "kavri_platform_ocr_instruction_animationUrl_paper_back", "paper_ID_outside"},
     {"kavri_platform_securityfeature_instruction_animationUrl", "animation_security_features.json",
      "security_feature_instruction"},
     {"kavri_platform_selfie_instruction_animationUrl", "animation_selfie.json", "selfie_instruction"},
     {"kavri_platform_liveness_instruction_animationUrl", "animation_liveness_instruction.json",
      "liveness_head_instruction"},
     {"kavri_platform_liveness_animationUrl_arrowLeft", "kavri_platform_liveness_animationUrl_arrowLeft", nullptr},
     {"kavri_platform_liveness_animationUrl_arrowRight", "kavri_platform_liveness_animationUrl_arrowRight",
      "right_arrow"},
     {"kavri_platform_liveness_dot_animationUrl", "animation_liveness_dot.json", "liveness_dot"},
     {"kavri_platform_liveness_stop_sign_animationUrl", "animation_liveness_stop_sign.json", "stop_sign"},
     {"kavri_platform_capture_iamge_animationUrl_button", "animation_capture.json", "take_selfie_btn"},
     {"kavri_platform_recapture_iamge_animationUrl_button", "kavri_platform_recapture_iamge_animationUrl_button",
      "retake_photo_btn"},
     {"kavri_platform_finished_animationUrl", "animation_finished.json", "aim_finish_screen"},
     {"kavri_platform_document_capture_v2_instruction_animationUrl_utility_bill", "animation_utilityBill.json",
      "Utility_BILL"},
     {"kavri_platform_document_capture_v2_instruction_animationUrl_bankDocument", "animation_bankDocument.json",
      "BANK_DOC_nocopy"},
     {"kavri_platform_document_capture_v2_instruction_animationUrl_driverLicense", "animation_driversLicense.json",
      "DL_ZOOM"}}};

const KeyRow& row(AssetAnimationKey key) {
    return kRows[static_cast<size_t>(key)];
}

const std::map<AssetAnimationKey, std::string>& defaultAssets() {
    static const auto defaults = [] {
        std::map<AssetAnimationKey, std::string> map;
        for (auto key : AssetAnimationKeys::allCases()) {
            if (row(key).builtInDefault) map.emplace(key, row(key).builtInDefault);
        }
        return map;
    }();
    return defaults;
}

std::map<AssetAnimationKey, std::string>& currentAssets() {
    static auto assets = defaultAssets();
    return assets;
}

std::map<std::string, AssetAnimationKey>& serverKeys() {
    static std::map<std::string, AssetAnimationKey> keys;
    return keys;
}

std::map<std::string, std::string>& lottieAssets() {
    static std::map<std::string, std::string> assets;
    return assets;
}

/// The files this class wrote into the documents directory, as normal paths: the only file
/// URLs that a source from the server may name.
std::set<std::filesystem::path>& storedFiles() {
    static std::set<std::filesystem::path> files;
    return files;
}

/// Whether the server may name `source`: a bundle animation name (a relative URL), an https
/// URL, or a file that the framework itself stored. Any other file URL (the server's own idea
/// of a path, a device such as /dev/zero) and any other scheme is refused.
bool isAcceptableSource(const platform::URL& source) {
    const auto scheme = source.scheme();
    if (scheme.empty() || scheme == "https") return true;
    auto path = source.filePath();
    return source.isFileURL() && path && storedFiles().contains(path->lexically_normal());
}

std::string removingAll(std::string text, const std::string& part) {
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
    return text;
}

/// Writes `content` into the documents directory under `fileName` and returns the file URL's
/// text; nothing when there is no documents directory or the write fails (logged).
std::optional<std::string> storeInDocuments(const std::string& fileName, const std::string& content) {
    auto directories = platform::FileManager::defaultManager().documentDirectories();
    if (directories.empty()) return std::nullopt;
    const auto file = directories.front() / fileName;
    if (!platform::FileManager::write(file, content, /*atomically=*/true)) {
        AppLog::info(kComponent, "could not store json image");
        return std::nullopt;
    }
    storedFiles().insert(file.lexically_normal());
    return platform::URL::fileURL(file).absoluteString();
}

}  // namespace

const std::array<AssetAnimationKey, AssetAnimationKeys::count>& AssetAnimationKeys::allCases() {
    static const auto all = [] {
        std::array<AssetAnimationKey, count> keys{};
        for (size_t i = 0; i < count; ++i) keys[i] = static_cast<AssetAnimationKey>(i);
        return keys;
    }();
    return all;
}

std::string_view AssetAnimationKeys::rawValue(AssetAnimationKey key) {
    return row(key).rawValue;
}

std::string_view AssetAnimationKeys::caseName(AssetAnimationKey key) {
    return row(key).caseName;
}

std::optional<AssetAnimationKey> AssetAnimationKeys::fromRawValue(std::string_view raw) {
    for (auto key : allCases()) {
        if (rawValue(key) == raw) return key;
    }
    return std::nullopt;
}

void KavriAnimationAssets::reset() {
    mapServerKeysWithLocalKeys();
    currentAssets() = defaultAssets();
}

void KavriAnimationAssets::mapServerKeysWithLocalKeys() {
    auto& keys = serverKeys();
    if (!keys.empty()) return;
    for (auto key : AssetAnimationKeys::allCases()) keys.emplace(AssetAnimationKeys::rawValue(key), key);
}

void KavriAnimationAssets::setAssets(const nlohmann::json& assets) {
    if (!assets.is_object()) return;
    for (const auto& [name, value] : assets.items()) {
        if (value.is_string()) setAsset(name, value.get<std::string>());
    }
}

void KavriAnimationAssets::setAsset(const std::string& name, const std::optional<std::string>& asset) {
    if (!asset) return;
    // An empty text names no animation. Stored as a file it would be a source that loads
    // nothing, and the screens would show an empty animation (an invisible close control)
    // instead of their still images.
    const bool noAnimation = trimmed(*asset, Blanks::whitespaceAndNewlines).empty();
    auto found = serverKeys().find(name);
    if (found != serverKeys().end()) {
        const auto key = found->second;
        if (noAnimation) {
            currentAssets().erase(key);
        } else if (auto url = platform::URL::fromString(*asset)) {
            // A bundle name, a remote URL or a stored file: kept as the source unchanged.
            if (isAcceptableSource(*url)) {
                currentAssets()[key] = *asset;
            } else {
                AppLog::info(kComponent, "ignored animation source that is no bundle name, https URL or stored file");
            }
        } else if (auto stored = storeInDocuments(std::string(AssetAnimationKeys::caseName(key)) + ".json", *asset)) {
            currentAssets()[key] = *stored;
        }
        return;
    }
    // The server's own name becomes the file name, so it must not be able to leave the
    // documents directory or name the directory itself.
    if (!platform::Bundle::isPlainFileName(name)) {
        AppLog::info(kComponent, "ignored animation with a name that is no plain file name");
        return;
    }
    if (noAnimation) {
        lottieAssets().erase(removingAll(name, ".json"));
    } else if (auto stored = storeInDocuments(name, *asset)) {
        lottieAssets()[removingAll(name, ".json")] = *stored;
    }
}

std::optional<std::string> KavriAnimationAssets::asset(AssetAnimationKey key) {
    auto found = currentAssets().find(key);
    if (found == currentAssets().end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> KavriAnimationAssets::lottieAsset(const std::string& name) {
    auto found = lottieAssets().find(name);
    if (found == lottieAssets().end()) return std::nullopt;
    return found->second;
}

const std::map<AssetAnimationKey, std::string>& KavriAnimationAssets::assets() {
    return currentAssets();
}

}  // namespace kavri
