#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kavri/IntroItem.hpp"
#include "kavri/KavriSDKFeature.hpp"
#include "platform/foundation/Object.hpp"

namespace kavri {

/// The switches and timings of one identification session. The framework uses exactly one,
/// the entry object's (`KavriSDK::shared().config()`), which every session preparation resets and
/// refills from the server's customisation. No field is guarded: it is written on the main queue
/// during the preparation and only read afterwards.
class KavriSDKConfig : public platform::Object {
public:
    static const std::vector<KavriSDKFeature>& DEFAULT_FEATURES();
    static const std::vector<std::string>& DEFAULT_RATING_ENALBED_APP_LIST();

    /// Every field at its default.
    KavriSDKConfig();
    virtual ~KavriSDKConfig() = default;

    virtual void setIntroData(std::vector<IntroItem> items);
    virtual const std::vector<IntroItem>& getIntroData() const;
    /// INTRO_SCREEN is on and there is at least one intro item.
    virtual bool isEnableIntro() const;
    /// Appends the feature unless it is already on.
    virtual void enableFeature(KavriSDKFeature feature);
    /// Removes the feature's first occurrence, if any.
    virtual void disableFeature(KavriSDKFeature feature);
    virtual bool isEnabled(KavriSDKFeature feature) const;
    /// The switched-on features in the order they were switched on.
    const std::vector<KavriSDKFeature>& getFeatures() const { return features; }
    virtual const std::string& getRedirectLink() const;
    virtual void setRedirectLink(const std::string& url);
    /// Milliseconds between showing the finish screen and the review request.
    virtual int64_t getRatingWaitingTime() const;
    virtual void setRatingWaitingTime(int64_t value);
    /// Seconds in the background after which the session-timeout popup is shown on return; a
    /// negative value shows it on every return.
    virtual int64_t getSessionTimeout() const;
    virtual void setSessionTimeout(int64_t value);
    virtual bool getShowFinishScreen() const;
    virtual void setShowFinishScreen(bool value);
    /// Milliseconds of preparation before each head turn of the liveness check.
    virtual int64_t getLivenessTurningFaceWaitingTime() const;
    virtual void setLivenessTurningFaceWaitingTime(int64_t value);
    /// Appends the identifiers (duplicates kept) or replaces the list with them.
    virtual void setRatingEnabledAppList(const std::vector<std::string>& list, bool append);
    const std::vector<std::string>& getRatingEnabledAppList() const { return ratingEnabledApps; }
    /// The host application's bundle identifier is in the rating list (exact comparison);
    /// false when the host has none.
    virtual bool isRatingAppEnabled() const;
    /// Every field back to its default.
    virtual void reset();

    bool isFullFrameForSecurityFeature = true;
    bool shouldSelfieSelectByUser = false;
    bool shouldOCRSelectByUser = true;
    bool shouldChooseAbortReasonByUser = false;
    bool chooseAbortReasonIsMandatory = false;
    bool shouldDisableFlashlightDuringSecurityFeature = false;

private:
    std::vector<KavriSDKFeature> features;
    std::vector<IntroItem> introItems;
    std::string redirectLink;
    int64_t ratingWaitingTime = 0;
    int64_t sessionTimeout = 0;
    bool showFinishScreen = true;
    int64_t livenessTurningFaceWaitingTime = 0;
    std::vector<std::string> ratingEnabledApps;
};

}  // namespace kavri
