/*
 * Tests the SDK configuration object, its builder, and the test-button flag that the build
 * configuration reads from a bundle's Info.json. The configuration tests cover several things: the
 * order of the feature list and how it drops duplicates, that the intro depends on both the
 * feature and its items, and that reset brings back every constructor default. The rating test
 * points the process-wide main bundle at a temporary folder and puts the saved one back at its
 * end. The build-config cases each write their own Info.json into a fresh temporary directory.
 */
#include "kavri/KavriSDKConfig.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TempDirectory.hpp"
#include "entry/KavriBuildConfig.hpp"
#include "kavri/KavriSDKConfigBuilder.hpp"
#include "platform/foundation/Bundle.hpp"

namespace kavri::test {
namespace {

using Feature = KavriSDKFeature;

TEST(KavriSDKConfig, FeaturesKeepInsertionOrderWithoutDuplicates) {
    KavriSDKConfig config;
    // A new config starts with CONSENT_SCREEN then INTRO_SCREEN.
    EXPECT_EQ(config.getFeatures(), (std::vector{Feature::CONSENT_SCREEN, Feature::INTRO_SCREEN}));
    // Enabling twice adds the feature once. Disabling the absent REDIRECT_LINK changes nothing.
    // Removing CONSENT_SCREEN leaves INTRO_SCREEN first, so the list ends as INTRO_SCREEN,
    // RATING_AFTER_SUCCESS.
    config.enableFeature(Feature::RATING_AFTER_SUCCESS);
    config.enableFeature(Feature::RATING_AFTER_SUCCESS);
    config.disableFeature(Feature::REDIRECT_LINK);
    config.disableFeature(Feature::CONSENT_SCREEN);
    EXPECT_EQ(config.getFeatures(), (std::vector{Feature::INTRO_SCREEN, Feature::RATING_AFTER_SUCCESS}));
    EXPECT_TRUE(config.isEnabled(Feature::RATING_AFTER_SUCCESS));
    EXPECT_FALSE(config.isEnabled(Feature::CONSENT_SCREEN));
}

TEST(KavriSDKConfig, IntroNeedsTheFeatureAndItems) {
    KavriSDKConfig config;
    EXPECT_FALSE(config.isEnableIntro());
    // The intro counts as enabled only while INTRO_SCREEN is on and the intro data is non-empty.
    config.setIntroData({IntroItem("Title", std::nullopt)});
    EXPECT_TRUE(config.isEnableIntro());
    config.disableFeature(Feature::INTRO_SCREEN);
    EXPECT_FALSE(config.isEnableIntro());
}

TEST(KavriSDKConfig, ResetRestoresTheConstructorsState) {
    KavriSDKConfig config;
    config.disableFeature(Feature::CONSENT_SCREEN);
    config.enableFeature(Feature::CONSENT_SCREEN);
    config.setIntroData({IntroItem(std::nullopt, "image")});
    config.setRedirectLink("https://example.org");
    config.setRatingWaitingTime(5);
    config.setSessionTimeout(-4);
    EXPECT_EQ(config.getSessionTimeout(), -4);  // stored unchanged
    config.setShowFinishScreen(false);
    config.setLivenessTurningFaceWaitingTime(1);
    config.setRatingEnabledAppList({"a"}, false);
    config.shouldOCRSelectByUser = false;
    config.isFullFrameForSecurityFeature = false;
    config.shouldChooseAbortReasonByUser = true;

    // Every value set above differs from its default, so each check below proves that reset
    // restored it.
    config.reset();
    EXPECT_EQ(config.getFeatures(), (std::vector{Feature::CONSENT_SCREEN, Feature::INTRO_SCREEN}));
    EXPECT_TRUE(config.getIntroData().empty());
    EXPECT_EQ(config.getRedirectLink(), "");
    EXPECT_EQ(config.getRatingWaitingTime(), 1000);
    EXPECT_EQ(config.getSessionTimeout(), 30);
    EXPECT_TRUE(config.getShowFinishScreen());
    EXPECT_EQ(config.getLivenessTurningFaceWaitingTime(), 3000);
    EXPECT_TRUE(config.getRatingEnabledAppList().empty());
    EXPECT_TRUE(config.shouldOCRSelectByUser);
    EXPECT_TRUE(config.isFullFrameForSecurityFeature);
    EXPECT_FALSE(config.shouldChooseAbortReasonByUser);
}

TEST(KavriSDKConfig, RatingListAppendsOrReplacesAndMatchesTheHostIdentifier) {
    TempDirectory host;
    std::ofstream(host.path() / "Info.json") << R"({"CFBundleIdentifier": "org.example.host"})";
    // The main bundle is process-wide state, so it is saved here and put back at the end for later
    // tests.
    auto saved = platform::Bundle::main();
    platform::Bundle::main() = platform::Bundle(host.path());

    KavriSDKConfig config;
    EXPECT_FALSE(config.isRatingAppEnabled());
    config.setRatingEnabledAppList({"org.example.host"}, true);
    config.setRatingEnabledAppList({"org.example.host", "org.other"}, true);
    // With append true, the first call adds one entry and the second adds two more, keeping the
    // duplicate, so the list holds 3.
    EXPECT_EQ(config.getRatingEnabledAppList().size(), 3u);
    EXPECT_TRUE(config.isRatingAppEnabled());
    // Passing false replaces the whole list. The upper-case identifier no longer matches, so the
    // comparison is case-sensitive.
    config.setRatingEnabledAppList({"ORG.EXAMPLE.HOST"}, false);
    EXPECT_FALSE(config.isRatingAppEnabled());

    platform::Bundle::main() = platform::Bundle(host.path() / "missing");
    config.setRatingEnabledAppList({""}, false);
    EXPECT_FALSE(config.isRatingAppEnabled());  // a host without identifier is never enabled
    platform::Bundle::main() = saved;
}

TEST(KavriSDKConfigBuilder, DisableWinsOverEnable) {
    auto config = KavriSDKConfigBuilder()
                      .enable(Feature::RATING_AFTER_SUCCESS)
                      .disable(Feature::CONSENT_SCREEN)
                      .enable(Feature::REDIRECT_LINK)
                      .disable(Feature::REDIRECT_LINK)
                      .build();
    // REDIRECT_LINK was enabled and then disabled, so it is absent. CONSENT_SCREEN is dropped and
    // RATING_AFTER_SUCCESS is appended after INTRO_SCREEN.
    EXPECT_EQ(config->getFeatures(), (std::vector{Feature::INTRO_SCREEN, Feature::RATING_AFTER_SUCCESS}));
}

TEST(KavriBuildConfig, FlagIsExactlyTrueInCapitalsWithoutBackslashes) {
    // "T\\R\\UE" decodes in JSON to T\R\UE, which matches once the backslashes are dropped.
    // Lower-case "true", a JSON boolean and a missing key all give false.
    const std::vector<std::pair<std::string, bool>> cases{
        {R"({"isTestUIButtonEnabled": "TRUE"})", true},
        {R"({"isTestUIButtonEnabled": "T\\R\\UE"})", true},
        {R"({"isTestUIButtonEnabled": "true"})", false},
        {R"({"isTestUIButtonEnabled": true})", false},
        {R"({})", false},
    };
    for (const auto& [info, expected] : cases) {
        TempDirectory bundle;
        std::ofstream(bundle.path() / "Info.json") << info;
        // Streaming the Info.json text labels whichever case fails.
        EXPECT_EQ(KavriBuildConfig(platform::Bundle(bundle.path())).isTestUIButtonEnabled, expected) << info;
    }
}

}  // namespace
}  // namespace kavri::test
