/*
 * Turns the resources answer of the REST call into change records (customization, texts, intro
 * items, rating apps, animations, fonts) using only pure functions, and then applies those records
 * to the configuration, the text service and the theme tables. The resource phase runs in a fixed
 * order: getResources picks the language and calls REST, then applyResources puts every table back
 * to its defaults, applies the changes, preloads the initial animations and completes with (true,
 * ""). KavriThemeTables only forwards to the static style, animation, font and Lottie loader
 * tables. Parsing is lenient: a key holding the wrong JSON type leaves its field unset instead of
 * failing.
 */
#include "services/KavriIdentOrchestratorResources.hpp"

#include <algorithm>

#include "basics/AppLog.hpp"
#include "basics/ExtLog.hpp"
#include "basics/Trimming.hpp"
#include "kavri/KavriSDKConfig.hpp"
#include "networking/KavriRESTClient.hpp"
#include "platform/dispatch/MainThread.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriLottieAnimationLoader.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {
namespace {

using nlohmann::json;

// False for "" and for text made only of blanks, so getResources then falls back to the selected
// code.
bool hasVisibleCharacter(const std::string& text) {
    return text.find_first_not_of(Blanks::whitespaceAndNewlines) != std::string::npos;
}

// The rating list as text: the pieces between ";", empty ones dropped, each trimmed.
std::vector<std::string> ratingAppsOfText(const std::string& text) {
    std::vector<std::string> apps;
    // The loop runs to `<=` so that the piece after the last ";" is still read. Tracing "a; b;;c":
    // it pushes "a", then " b" trimmed to "b", skips the empty piece between the two ";", and
    // pushes "c". An empty text gives an empty list.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) apps.push_back(trimmed(text.substr(start, end - start), Blanks::whitespaceAndNewlines));
        start = end + 1;
    }
    return apps;
}

// An array of strings; anything else, an array with one entry of another type included, is none.
std::optional<std::vector<std::string>> stringsIn(const json& value) {
    // Checking every entry first means the get below cannot throw. An empty array gives an empty
    // list, not none.
    if (!value.is_array() ||
        !std::all_of(value.begin(), value.end(), [](const json& entry) { return entry.is_string(); }))
        return std::nullopt;
    return value.get<std::vector<std::string>>();
}

// A missing key and a value of the wrong type both give none, so the caller leaves its table
// alone.
std::optional<std::vector<std::string>> stringsOf(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end()) return std::nullopt;
    return stringsIn(*found);
}

}  // namespace

// This is a function-local static, so the reference in the orchestrator's featureKeyMap stays
// valid for the whole process.
const std::map<std::string, KavriSDKFeature>& customizationFeatureKeys() {
    static const std::map<std::string, KavriSDKFeature> keys{
        {"public.kavri.platform.consentScreen", KavriSDKFeature::CONSENT_SCREEN},
        {"public.kavri.platform.ratingAfterSuccess", KavriSDKFeature::RATING_AFTER_SUCCESS},
        {"public.kavri.platform.enableIntroScreen", KavriSDKFeature::INTRO_SCREEN}};
    return keys;
}

// Only a value of the expected JSON type produces a change; anything else stays unset, and apply()
// then leaves that configuration value as it was. A feature key with a non-boolean value is
// ignored.
CustomizationChanges customizationChanges(const nlohmann::json& dictionary) {
    CustomizationChanges changes;
    if (!dictionary.is_object()) return changes;
    const auto& featureKeys = customizationFeatureKeys();
    for (const auto& [key, value] : dictionary.items()) {
        if (auto feature = featureKeys.find(key); feature != featureKeys.end()) {
            if (value.is_boolean()) changes.features.emplace_back(feature->second, value.get<bool>());
        } else if (key == "public.kavri.platform.redirectLink") {
            if (value.is_string() && !value.get<std::string>().empty()) {
                changes.redirectLink = value.get<std::string>();
                // A non-empty redirect link also switches the redirect feature on. An empty link
                // switches nothing.
                changes.features.emplace_back(KavriSDKFeature::REDIRECT_LINK, true);
            }
        } else if (key == "public.kavri.platform.rating.waitingtime") {
            // Only integers count here; a value such as 30.5 is ignored.
            if (value.is_number_integer()) changes.ratingWaitingTime = value.get<int64_t>();
        } else if (key == "public.kavri.platform.showFinishScreen") {
            if (value.is_boolean()) changes.showFinishScreen = value.get<bool>();
        } else if (key == "public.kavri.platform.session.timeout") {
            if (value.is_number_integer()) changes.sessionTimeout = value.get<int64_t>();
        } else if (key == "public.kavri.platform.liveness.turningface.waitingtime") {
            if (value.is_number_integer()) changes.livenessTurningFaceWaitingTime = value.get<int64_t>();
        } else if (key == "public.kavri.platform.isFullFrameForSecurityFeature") {
            if (value.is_boolean()) changes.isFullFrameForSecurityFeature = value.get<bool>();
        }
    }

    // The list may arrive as ";"-separated text or as an array of strings. Any other type ends up
    // as none.
    if (auto rating = dictionary.find("public.kavri.platform.ios.enabledRatingApp"); rating != dictionary.end()) {
        if (rating->is_string()) {
            changes.ratingEnabledApps = ratingAppsOfText(rating->get<std::string>());
        } else {
            changes.ratingEnabledApps = stringsIn(*rating);
        }
    }

    // A missing or non-boolean key reads as false. The five flags below are therefore always
    // written, so an answer that leaves one out turns it off.
    auto flag = [&dictionary](const char* key) {
        auto found = dictionary.find(key);
        return found != dictionary.end() && found->is_boolean() && found->get<bool>();
    };
    changes.shouldSelfieSelectByUser = flag("public.kavri.platform.shouldSelfieSelectByUser");
    changes.shouldOCRSelectByUser = flag("public.kavri.platform.manualOCR");
    changes.shouldChooseAbortReasonByUser = flag("public.kavri.platform.abort.ident.choose.reason");
    changes.chooseAbortReasonIsMandatory = flag("public.kavri.platform.abort.ident.choose.reasonIsMandatory");
    changes.shouldDisableFlashlightDuringSecurityFeature =
        flag("public.kavri.platform.security.feature.disable.flashlight");
    // The style is read from the whole dictionary, not from one key.
    changes.style = KavriStyle::customizationOf(dictionary);
    return changes;
}

// An item is kept only when it is an object whose every value is a string, which is why member()
// can call get<std::string> without a type check. A missing "title" or "image" becomes none, and
// input that is not an array gives no items.
std::vector<IntroItem> introItemsOf(const nlohmann::json& items) {
    std::vector<IntroItem> intro;
    if (!items.is_array()) return intro;
    for (const auto& item : items) {
        if (!item.is_object()) continue;
        if (!std::all_of(item.begin(), item.end(), [](const json& value) { return value.is_string(); })) continue;
        auto member = [&item](const char* key) -> std::optional<std::string> {
            auto found = item.find(key);
            if (found == item.end()) return std::nullopt;
            return found->get<std::string>();
        };
        intro.emplace_back(member("title"), member("image"));
    }
    return intro;
}

// Input that is not an object yields no changes. "customizations", "messages" and "animations"
// count only when they are objects, and "intro_screen" only when it is an array. The appended
// rating list and "fonts" are read from the top level of the answer.
ResourceChanges resourceChanges(const nlohmann::json& resources) {
    ResourceChanges changes;
    if (!resources.is_object()) return changes;
    auto object = [&resources](const char* key) -> std::optional<json> {
        auto found = resources.find(key);
        if (found == resources.end() || !found->is_object()) return std::nullopt;
        return *found;
    };
    if (auto customizations = object("customizations")) changes.customizations = customizationChanges(*customizations);
    changes.texts = object("messages");
    if (auto intro = resources.find("intro_screen"); intro != resources.end() && intro->is_array()) {
        changes.introItems = introItemsOf(*intro);
    }
    changes.appendedRatingApps = stringsOf(resources, "public.kavri.platform.ratingEnabledApps");
    changes.animations = object("animations");
    changes.fontFaces = stringsOf(resources, "fonts");
    return changes;
}

// Built on first use, like the other shared tables.
KavriThemeTables& KavriThemeTables::shared() {
    static KavriThemeTables tables;
    return tables;
}

// Puts the style, animation and font tables back to their defaults in one call.
void KavriThemeTables::reset() {
    KavriStyle::reset();
    KavriAnimationAssets::reset();
    KavriFontAssets::reset();
}

void KavriThemeTables::applyStyle(const KavriStyle::Customization& customization) {
    KavriStyle::apply(customization);
}

void KavriThemeTables::setAnimations(const nlohmann::json& animations) {
    KavriAnimationAssets::setAssets(animations);
}

// Passes along the session key and the REST client, which the font table uses to fetch the faces.
void KavriThemeTables::setFonts(const std::vector<std::string>& faces, const std::string& sessionKey,
                                const KavriRESTClient& restClient) {
    KavriFontAssets::setFontAssets(faces, sessionKey, restClient);
}

std::optional<std::string> KavriThemeTables::animation(AssetAnimationKey key) const {
    return KavriAnimationAssets::asset(key);
}

void KavriThemeTables::preloadAnimations(const std::vector<std::string>& urls) {
    KavriLottieAnimationLoader::downloadAnimationToCache(urls);
}

// The orchestrator's resource phase.

void KavriIdentOrchestrator::getResources(const std::string& selectedCode, const std::string& preferredLanguage,
                                          Completed completed) {
    KAVRI_ASSERT_MAIN_THREAD();
    AppLog::info(TAG, "Getting resources ...");
    // A preferred language that has no visible character, such as "" or "  ", gives way to the
    // code derived from the device locale.
    const std::string language = hasVisibleCharacter(preferredLanguage) ? preferredLanguage : selectedCode;
    RESTClient_->getResources(
        session_, language, false,
        [this, completed](std::optional<json> resources) {
            // A success without a body is treated as an empty object: every table is reset,
            // nothing is applied, and the phase still completes with success.
            applyResources(resources.value_or(json::object()), completed);
        },
        [this, completed] {
            logError("Getting resources failed");
            ExtLog::e("Getting resources failed");
            completed(false, startFailureText());
        });
}

// Resetting first means nothing from an earlier session survives. Preloading comes after apply()
// because the animation URLs come from the answer's "animations" table.
void KavriIdentOrchestrator::applyResources(const nlohmann::json& resources, Completed completed) {
    AppLog::info(TAG, "Getting resources ... SUCCESS !");
    resetResources();
    apply(resourceChanges(resources));
    theme_.preloadAnimations(getInitialAnimationUrlsLoading());
    completed(true, "");
}

// The customization step writes its own rating list (with false) before the answer's top-level
// list is passed with true on the next steps.
void KavriIdentOrchestrator::apply(const ResourceChanges& changes) {
    if (changes.customizations) apply(*changes.customizations);
    if (changes.texts) textService().importTexts(*changes.texts);
    if (changes.introItems) config().setIntroData(*changes.introItems);
    if (changes.appendedRatingApps) config().setRatingEnabledAppList(*changes.appendedRatingApps, true);
    if (changes.animations) theme_.setAnimations(*changes.animations);
    // Downloads one face after another on this (the main) queue; each is time-limited.
    if (changes.fontFaces) theme_.setFonts(*changes.fontFaces, session_, *RESTClient_);
}

// Features are switched in the order the dictionary lists them. The optional values are written
// only when present, while the five user-choice flags are always assigned.
void KavriIdentOrchestrator::apply(const CustomizationChanges& changes) {
    auto& config = this->config();
    for (const auto& [feature, on] : changes.features) {
        if (on) {
            config.enableFeature(feature);
        } else {
            config.disableFeature(feature);
        }
    }
    if (changes.redirectLink) config.setRedirectLink(*changes.redirectLink);
    if (changes.ratingWaitingTime) config.setRatingWaitingTime(*changes.ratingWaitingTime);
    if (changes.showFinishScreen) config.setShowFinishScreen(*changes.showFinishScreen);
    if (changes.sessionTimeout) config.setSessionTimeout(*changes.sessionTimeout);
    if (changes.livenessTurningFaceWaitingTime) {
        config.setLivenessTurningFaceWaitingTime(*changes.livenessTurningFaceWaitingTime);
    }
    if (changes.isFullFrameForSecurityFeature) {
        config.isFullFrameForSecurityFeature = *changes.isFullFrameForSecurityFeature;
    }
    if (changes.ratingEnabledApps) config.setRatingEnabledAppList(*changes.ratingEnabledApps, false);
    config.shouldSelfieSelectByUser = changes.shouldSelfieSelectByUser;
    config.shouldOCRSelectByUser = changes.shouldOCRSelectByUser;
    config.shouldChooseAbortReasonByUser = changes.shouldChooseAbortReasonByUser;
    config.chooseAbortReasonIsMandatory = changes.chooseAbortReasonIsMandatory;
    config.shouldDisableFlashlightDuringSecurityFeature = changes.shouldDisableFlashlightDuringSecurityFeature;
    // Colours, the derived dark primary, the button radius and the base roles.
    theme_.applyStyle(changes.style);
}

// Runs before each apply in the resource phase, so that the configuration, the texts and the theme
// all start from their defaults.
void KavriIdentOrchestrator::resetResources() {
    KAVRI_ASSERT_MAIN_THREAD();
    config().reset();
    textService().reset();
    theme_.reset();
}

// Unlike the resource phase, this applies changes without a reset, so any value the dictionary
// leaves out keeps its current setting.
void KavriIdentOrchestrator::processCustomization(const nlohmann::json& dictionary) {
    KAVRI_ASSERT_MAIN_THREAD();
    apply(customizationChanges(dictionary));
}

// Replaces the intro data. Input that is not an array sets an empty list.
void KavriIdentOrchestrator::processIntroData(const nlohmann::json& items) {
    KAVRI_ASSERT_MAIN_THREAD();
    config().setIntroData(introItemsOf(items));
}

// Gives one entry for each of the 15 keys, in this fixed order. A key without an animation adds
// "", so the list always has 15 entries.
std::vector<std::string> KavriIdentOrchestrator::getInitialAnimationUrlsLoading() const {
    KAVRI_ASSERT_MAIN_THREAD();
    using Key = AssetAnimationKey;
    static const Key keys[] = {Key::kavri_platform_intro_animationUrl_iddoc,
                               Key::kavri_platform_intro_animationUrl_lighting,
                               Key::kavri_platform_intro_animationUrl_selfie,
                               Key::kavri_platform_global_animationUrl_flash,
                               Key::kavri_platform_global_animationUrl_loading,
                               Key::kavri_platform_global_animationUrl_checkmark,
                               Key::kavri_platform_global_animationUrl_warning,
                               Key::kavri_platform_ocr_instruction_animationUrl_front,
                               Key::kavri_platform_ocr_instruction_animationUrl_back,
                               Key::kavri_platform_liveness_instruction_animationUrl,
                               Key::kavri_platform_liveness_dot_animationUrl,
                               Key::kavri_platform_liveness_animationUrl_arrowRight,
                               Key::kavri_platform_liveness_stop_sign_animationUrl,
                               Key::kavri_platform_securityfeature_instruction_animationUrl,
                               Key::kavri_platform_finished_animationUrl};
    std::vector<std::string> urls;
    for (Key key : keys) urls.push_back(theme_.animation(key).value_or(""));
    return urls;
}

}  // namespace kavri
