#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kavri/IntroItem.hpp"
#include "kavri/KavriSDKFeature.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {

class KavriRESTClient;

/// What the server's "customizations" dictionary changes in the internal configuration and the
/// style. Entries of another JSON type than their key's are left out, as if absent.
struct CustomizationChanges {
    /// Features switched on (true) or off (false), in the order in which they apply; a non-empty
    /// redirect link switches REDIRECT_LINK on at its place.
    std::vector<std::pair<KavriSDKFeature, bool>> features;
    std::optional<std::string> redirectLink;
    std::optional<int64_t> ratingWaitingTime;
    std::optional<bool> showFinishScreen;
    std::optional<int64_t> sessionTimeout;
    std::optional<int64_t> livenessTurningFaceWaitingTime;
    std::optional<bool> isFullFrameForSecurityFeature;
    /// Replaces the rating list.
    std::optional<std::vector<std::string>> ratingEnabledApps;
    /// The user-choice flags are always set: a key that is missing or not a Boolean gives false.
    bool shouldSelfieSelectByUser = false;
    bool shouldOCRSelectByUser = false;
    bool shouldChooseAbortReasonByUser = false;
    bool chooseAbortReasonIsMandatory = false;
    bool shouldDisableFlashlightDuringSecurityFeature = false;
    KavriStyle::Customization style;

    bool operator==(const CustomizationChanges&) const = default;
};

/// What a session's resource answer changes, member by member; a member that is missing or of
/// another JSON type changes nothing.
struct ResourceChanges {
    std::optional<CustomizationChanges> customizations;
    /// The server's text table, imported over the built-in texts.
    std::optional<nlohmann::json> texts;
    /// Replaces the intro pages.
    std::optional<std::vector<IntroItem>> introItems;
    /// Appended to the rating list after the customisations' list.
    std::optional<std::vector<std::string>> appendedRatingApps;
    std::optional<nlohmann::json> animations;
    /// Font faces to download.
    std::optional<std::vector<std::string>> fontFaces;

    bool operator==(const ResourceChanges&) const = default;
};

/// Server customisation key -> feature it switches.
const std::map<std::string, KavriSDKFeature>& customizationFeatureKeys();

/// Pure readers of the server's JSON: they change nothing.
CustomizationChanges customizationChanges(const nlohmann::json& customizations);
/// Every element that is an object of texts gives an item ("title", "image"); the others are
/// skipped.
std::vector<IntroItem> introItemsOf(const nlohmann::json& items);
ResourceChanges resourceChanges(const nlohmann::json& resources);

/// The process-wide theme tables a session's resources fill: the style, the animation and font
/// assets and the animation player's cache. Static tables underneath; tests may substitute a
/// double. Main queue only.
class KavriThemeTables {
public:
    virtual ~KavriThemeTables() = default;
    static KavriThemeTables& shared();

    /// Style, animations and fonts back to their built-in defaults.
    virtual void reset();
    virtual void applyStyle(const KavriStyle::Customization& customization);
    virtual void setAnimations(const nlohmann::json& animations);
    /// Downloads the faces one after another on the calling thread.
    virtual void setFonts(const std::vector<std::string>& faces, const std::string& sessionKey,
                          const KavriRESTClient& restClient);
    virtual std::optional<std::string> animation(AssetAnimationKey key) const;
    /// Starts loading the animations into the player's cache in the background.
    virtual void preloadAnimations(const std::vector<std::string>& urls);
};

}  // namespace kavri
