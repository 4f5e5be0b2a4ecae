/*
 * Holds the SDK's feature list and flow settings, each with plain accessors; construction and
 * reset put the fields listed in reset back to their defaults. Features behave as a set kept in a
 * vector: enabling adds a feature only once, disabling removes its single entry, and membership is
 * a linear search. The intro screen counts as enabled only when its feature is on and intro items
 * have been supplied.
 */
#include "kavri/KavriSDKConfig.hpp"

#include <algorithm>

#include "platform/foundation/Bundle.hpp"

namespace kavri {

// The defaults turn on only the consent and intro screens.
const std::vector<KavriSDKFeature>& KavriSDKConfig::DEFAULT_FEATURES() {
    static const std::vector<KavriSDKFeature> features{KavriSDKFeature::CONSENT_SCREEN, KavriSDKFeature::INTRO_SCREEN};
    return features;
}

// An empty list, so by default no host app is rating-enabled.
const std::vector<std::string>& KavriSDKConfig::DEFAULT_RATING_ENALBED_APP_LIST() {
    static const std::vector<std::string> list;
    return list;
}

KavriSDKConfig::KavriSDKConfig() {
    reset();
}

void KavriSDKConfig::setIntroData(std::vector<IntroItem> items) {
    introItems = std::move(items);
}

const std::vector<IntroItem>& KavriSDKConfig::getIntroData() const {
    return introItems;
}

bool KavriSDKConfig::isEnableIntro() const {
    return isEnabled(KavriSDKFeature::INTRO_SCREEN) && !introItems.empty();
}

void KavriSDKConfig::enableFeature(KavriSDKFeature feature) {
    // This check keeps the vector free of duplicates, which is why disableFeature needs to erase
    // only one match.
    if (!isEnabled(feature)) features.push_back(feature);
}

void KavriSDKConfig::disableFeature(KavriSDKFeature feature) {
    auto found = std::find(features.begin(), features.end(), feature);
    if (found != features.end()) features.erase(found);
}

bool KavriSDKConfig::isEnabled(KavriSDKFeature feature) const {
    return std::find(features.begin(), features.end(), feature) != features.end();
}

const std::string& KavriSDKConfig::getRedirectLink() const {
    return redirectLink;
}

void KavriSDKConfig::setRedirectLink(const std::string& url) {
    redirectLink = url;
}

int64_t KavriSDKConfig::getRatingWaitingTime() const {
    return ratingWaitingTime;
}

void KavriSDKConfig::setRatingWaitingTime(int64_t value) {
    ratingWaitingTime = value;
}

int64_t KavriSDKConfig::getSessionTimeout() const {
    return sessionTimeout;
}

void KavriSDKConfig::setSessionTimeout(int64_t value) {
    sessionTimeout = value;
}

bool KavriSDKConfig::getShowFinishScreen() const {
    return showFinishScreen;
}

void KavriSDKConfig::setShowFinishScreen(bool value) {
    showFinishScreen = value;
}

int64_t KavriSDKConfig::getLivenessTurningFaceWaitingTime() const {
    return livenessTurningFaceWaitingTime;
}

void KavriSDKConfig::setLivenessTurningFaceWaitingTime(int64_t value) {
    livenessTurningFaceWaitingTime = value;
}

void KavriSDKConfig::setRatingEnabledAppList(const std::vector<std::string>& list, bool append) {
    if (!append) ratingEnabledApps.clear();
    // With append, entries are added after the existing ones and duplicates are kept; for example,
    // [a] plus [a,b] gives [a,a,b].
    ratingEnabledApps.insert(ratingEnabledApps.end(), list.begin(), list.end());
}

bool KavriSDKConfig::isRatingAppEnabled() const {
    auto identifier = platform::Bundle::main().bundleIdentifier();
    // False when the main bundle has no identifier; otherwise it needs an exact, case-sensitive
    // match in the list.
    return identifier &&
           std::find(ratingEnabledApps.begin(), ratingEnabledApps.end(), *identifier) != ratingEnabledApps.end();
}

void KavriSDKConfig::reset() {
    ratingEnabledApps = DEFAULT_RATING_ENALBED_APP_LIST();
    redirectLink = "";
    sessionTimeout = 30;
    ratingWaitingTime = 1000;
    features = DEFAULT_FEATURES();
    // Intro items are cleared as well, so after a reset isEnableIntro stays false until new items
    // are set.
    introItems.clear();
    showFinishScreen = true;
    livenessTurningFaceWaitingTime = 3000;
    isFullFrameForSecurityFeature = true;
    shouldSelfieSelectByUser = false;
    shouldOCRSelectByUser = true;
    shouldChooseAbortReasonByUser = false;
    chooseAbortReasonIsMandatory = false;
    shouldDisableFlashlightDuringSecurityFeature = false;
}

}  // namespace kavri
