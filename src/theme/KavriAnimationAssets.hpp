#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace kavri {

/// The animation keys. The case name is the local key; the raw value is the server key, the
/// name under which the server's "animations" resource carries that animation.
enum class AssetAnimationKey {
    kavri_platform_global_animationUrl_flash,
    kavri_platform_global_animationUrl_loading,
    kavri_platform_global_animationUrl_checkmark,
    kavri_platform_global_animationUrl_warning,
    kavri_platform_global_animationUrl_checkbox,
    kavri_platform_global_animationUrl_close,
    kavri_platform_intro_animationUrl_iddoc,
    kavri_platform_intro_animationUrl_lighting,
    kavri_platform_intro_animationUrl_selfie,
    kavri_platform_ocr_instruction_animationUrl_front,
    kavri_platform_ocr_instruction_animationUrl_back,
    kavri_platform_ocr_instruction_animationUrl_paper_back,
    kavri_platform_securityfeature_instruction_animationUrl,
    kavri_platform_selfie_instruction_animationUrl,
    kavri_platform_liveness_instruction_animationUrl,
    kavri_platform_liveness_animationUrl_arrowLeft,
    kavri_platform_liveness_animationUrl_arrowRight,
    kavri_platform_liveness_dot_animationUrl,
    kavri_platform_liveness_stop_sign_animationUrl,
    kavri_platform_capture_iamge_animationUrl_button,
    kavri_platform_recapture_iamge_animationUrl_button,
    kavri_platform_finished_animationUrl,
    kavri_platform_document_capture_v2_instruction_animationUrl_utility_bill,
    kavri_platform_document_capture_v2_instruction_animationUrl_bankDocument,
    kavri_platform_document_capture_v2_instruction_animationUrl_driverLicense
};

/// Raw values, case names and iteration of `AssetAnimationKey`.
struct AssetAnimationKeys {
    static constexpr size_t count = 25;
    static const std::array<AssetAnimationKey, count>& allCases();
    static std::string_view rawValue(AssetAnimationKey key);
    static std::string_view caseName(AssetAnimationKey key);
    /// The key whose raw value is exactly `raw`; nothing for any other text.
    static std::optional<AssetAnimationKey> fromRawValue(std::string_view raw);
};

/// The current source of every animation key: a bundle animation name (the built-in default),
/// a bundle name or https URL given by the server, or the file URL of animation JSON the server
/// sent inline and that was stored in the documents directory. A file URL that the server names
/// is kept only when it is such a stored file; any other file URL or scheme from the server is
/// ignored (the key keeps its source), so that the server cannot have the framework read a
/// file of the device. Static members only; main queue only, no lock.
class KavriAnimationAssets {
public:
    KavriAnimationAssets() = delete;

    /// Restores the built-in defaults; stored files and the named animations stay.
    static void reset();
    /// Applies the server's "animations" map: every entry whose value is a text, in the map's
    /// order; other values are skipped. An empty (or blank) text names no animation: the key
    /// is left without a source, so its screens show their still images, and a named
    /// animation of that name is dropped.
    static void setAssets(const nlohmann::json& assets);
    /// The key's current source; nothing when the key has none.
    static std::optional<std::string> asset(AssetAnimationKey key);
    /// The stored file URL of an animation the server sent under a name that is no server key,
    /// asked for by that name without ".json".
    static std::optional<std::string> lottieAsset(const std::string& name);
    /// The current source of every key that has one.
    static const std::map<AssetAnimationKey, std::string>& assets();

private:
    static void mapServerKeysWithLocalKeys();
    static void setAsset(const std::string& name, const std::optional<std::string>& asset);
};

}  // namespace kavri
