/*
 * Tests the parsers that turn the server's customisation and resource JSON into typed change sets,
 * and the orchestrator applying a reset and such changes. customizationChanges() takes each known
 * key only when its JSON value has the expected type and skips the rest. resourceChanges() does
 * the same per top-level member, dropping a list whole when one entry is wrong. The last test
 * wires an orchestrator to a real configuration and text service and a recording theme. It checks
 * that resetResources() restores built-in values and that later customisation and intro data reach
 * them.
 */
#include "services/KavriIdentOrchestratorResources.hpp"

#include <gtest/gtest.h>

#include "basics/KavriNotificationCenter.hpp"
#include "kavri/KavriSDKConfig.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/KavriServiceBroker.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri::test {
namespace {

using nlohmann::json;
using Color = KavriStyle::Color;

TEST(CustomizationChangesTest, EachKeyOnlyWithItsType) {
    struct Case {
        const char* name;
        json customizations;
        CustomizationChanges expected;
    };
    // The change set every key with its proper type should produce, compared as a whole struct.
    CustomizationChanges typed;
    typed.features = {{KavriSDKFeature::CONSENT_SCREEN, false},
                      {KavriSDKFeature::INTRO_SCREEN, true},
                      {KavriSDKFeature::RATING_AFTER_SUCCESS, true},
                      {KavriSDKFeature::REDIRECT_LINK, true}};
    typed.redirectLink = "https://example.org/done";
    typed.ratingWaitingTime = 250;
    typed.showFinishScreen = false;
    typed.sessionTimeout = 60;
    typed.livenessTurningFaceWaitingTime = 1500;
    typed.isFullFrameForSecurityFeature = false;
    typed.shouldSelfieSelectByUser = true;
    typed.shouldOCRSelectByUser = true;
    typed.shouldChooseAbortReasonByUser = true;
    typed.chooseAbortReasonIsMandatory = true;
    typed.shouldDisableFlashlightDuringSecurityFeature = true;
    typed.style.cornerRadiusOfButton = 12.5;

    // Only the two readable colours under known names survive.
    CustomizationChanges colours;
    colours.style.colors = {{Color::Primary, 0x123456}, {Color::Gray1, 0xAB123456}};

    // The empty case states that the user-choice flags come out false when their keys are absent.
    const Case cases[] = {
        // Nothing given: no change but the user-choice flags, which all become false (user-selected
        // reading capture included, whose built-in value is true).
        {"empty", json::object(), {}},
        {"not an object", json::array({1, 2}), {}},
        {"every key with its type",
         {{"public.kavri.platform.consentScreen", false},
          {"public.kavri.platform.enableIntroScreen", true},
          {"public.kavri.platform.ratingAfterSuccess", true},
          {"public.kavri.platform.redirectLink", "https://example.org/done"},
          {"public.kavri.platform.rating.waitingtime", 250},
          {"public.kavri.platform.showFinishScreen", false},
          {"public.kavri.platform.session.timeout", 60},
          {"public.kavri.platform.liveness.turningface.waitingtime", 1500},
          {"public.kavri.platform.isFullFrameForSecurityFeature", false},
          {"public.kavri.platform.shouldSelfieSelectByUser", true},
          {"public.kavri.platform.manualOCR", true},
          {"public.kavri.platform.abort.ident.choose.reason", true},
          {"public.kavri.platform.abort.ident.choose.reasonIsMandatory", true},
          {"public.kavri.platform.security.feature.disable.flashlight", true},
          {"public.kavri.platform.button.corner.radius", 12.5}},
         typed},
        {"every key with another type",
         {{"public.kavri.platform.consentScreen", "false"},
          {"public.kavri.platform.ratingAfterSuccess", 1},
          {"public.kavri.platform.redirectLink", ""},
          {"public.kavri.platform.rating.waitingtime", 2.5},
          {"public.kavri.platform.showFinishScreen", "no"},
          {"public.kavri.platform.session.timeout", "60"},
          {"public.kavri.platform.liveness.turningface.waitingtime", true},
          {"public.kavri.platform.isFullFrameForSecurityFeature", 0},
          {"public.kavri.platform.shouldSelfieSelectByUser", "true"},
          {"public.kavri.platform.manualOCR", 1},
          {"public.kavri.platform.ios.enabledRatingApp", 7},
          {"public.kavri.platform.button.corner.radius", "12"},
          {"public.kavri.platform.customColors.primaryColor", 0x123456}},
         {}},
        // One leading "#" is dropped, a second is not; all digits of a long value are kept.
        {"colours",
         {{"public.kavri.platform.customColors.primaryColor", "#123456"},
          {"public.kavri.platform.customColors.grayColor1", "AB123456"},
          {"public.kavri.platform.customColors.secondaryColor", "##123456"},
          {"public.kavri.platform.customColors.accentColor", "not hex"},
          {"public.kavri.platform.customColors.unknownColor", "#FFFFFF"}},
         colours},
    };
    // The case name goes into the failure message, since the loop runs every case in one test.
    for (const auto& c : cases) EXPECT_EQ(customizationChanges(c.customizations), c.expected) << c.name;
}

TEST(CustomizationChangesTest, RatingListFromTextOrArrayOfTexts) {
    struct Case {
        json value;
        std::optional<std::vector<std::string>> apps;
    };
    // The text splits on ";" and each piece is trimmed: " org.a " gives "org.a", the blank piece
    // stays as "", the empty trailing pieces go. An array is taken only when every entry is text.
    const Case cases[] = {
        // Empty pieces go, a piece of blanks stays as an empty entry, the others are trimmed.
        {" org.a ;  ;org.b\n;;", std::vector<std::string>{"org.a", "", "org.b"}},
        {json::array({"org.c", "org.d"}), std::vector<std::string>{"org.c", "org.d"}},
        {json::array({"org.c", 4}), std::nullopt},
        {json::object(), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(customizationChanges({{"public.kavri.platform.ios.enabledRatingApp", c.value}}).ratingEnabledApps,
                  c.apps)
            << c.value.dump();
    }
}

TEST(ResourceChangesTest, MembersOfTheirTypeAreTakenTheOthersLeftAlone) {
    const json resources{
        {"customizations", {{"public.kavri.platform.manualOCR", true}}},
        {"messages", {{"kavri.platform.start.wrongSDK", "Wrong app"}}},
        {"intro_screen",
         {{{"title", "One"}, {"image", "a.png"}}, {{"title", "Two"}, {"count", 2}}, "three", {{"image", "b.png"}}}},
        {"public.kavri.platform.ratingEnabledApps", {"org.a", 3, "org.a"}},
        {"animations", {{"kavri_platform_global_animationUrl_loading", "loading.json"}}},
        {"fonts", {"regular", 1, "bold"}},
    };
    const ResourceChanges changes = resourceChanges(resources);
    ASSERT_TRUE(changes.customizations);
    EXPECT_TRUE(changes.customizations->shouldOCRSelectByUser);
    // Messages are passed on as the same JSON object, not reshaped.
    EXPECT_EQ(changes.texts, resources["messages"]);
    // An element with a member that is no text is skipped whole.
    EXPECT_EQ(changes.introItems, (std::vector<IntroItem>{{"One", "a.png"}, {std::nullopt, "b.png"}}));
    // An array with one entry that is no text is skipped whole, as a member of another type.
    EXPECT_EQ(changes.appendedRatingApps, std::nullopt);
    EXPECT_EQ(changes.animations, resources["animations"]);
    EXPECT_EQ(changes.fontFaces, std::nullopt);
    const ResourceChanges texts = resourceChanges(
        {{"public.kavri.platform.ratingEnabledApps", {"org.a", "org.a"}}, {"fonts", {"regular", "bold"}}});
    // With all entries text the list is kept in order, duplicates included.
    EXPECT_EQ(texts.appendedRatingApps, (std::vector<std::string>{"org.a", "org.a"}));
    EXPECT_EQ(texts.fontFaces, (std::vector<std::string>{"regular", "bold"}));

    const json wrongTypes{{"customizations", json::array()}, {"messages", "hello"},
                          {"intro_screen", json::object()},  {"public.kavri.platform.ratingEnabledApps", "org.a"},
                          {"animations", json::array()},     {"fonts", "regular"}};
    // A member of the wrong type, an empty object and a non-object input all yield the default
    // change set.
    for (const json& input : {json::object(), wrongTypes, json("not an object")}) {
        EXPECT_EQ(resourceChanges(input), ResourceChanges()) << input.dump();
    }
}

/// Records what the orchestrator asks of the theme tables.
class RecordingTheme : public KavriThemeTables {
public:
    // Counts resets so the test can check that one reset happens before any style is applied.
    void reset() override { ++resets; }
    void applyStyle(const KavriStyle::Customization& customization) override { styles.push_back(customization); }
    void setAnimations(const json&) override {}
    void setFonts(const std::vector<std::string>&, const std::string&, const KavriRESTClient&) override {}
    std::optional<std::string> animation(AssetAnimationKey) const override { return std::nullopt; }
    void preloadAnimations(const std::vector<std::string>&) override {}

    int resets = 0;
    std::vector<KavriStyle::Customization> styles;
};

TEST(OrchestratorResourcesTest, ResetThenCustomizationReachTheConfigurationTextsAndTheme) {
    auto broker = KavriServiceBroker::make(KavriNotificationCenter::shared());
    KavriSDKConfig config;
    KavriTextService texts;
    RecordingTheme theme;
    // No channel and no REST transport are given: only the resource paths are exercised.
    KavriIdentOrchestrator orchestrator({.broker = broker.get(),
                                         .config = &config,
                                         .textService = &texts,
                                         .theme = &theme,
                                         .channel = nullptr,
                                         .restTransport = {}});

    // Values left from an earlier session, so the checks after the reset show them restored:
    // timeout 30, consent and intro screens enabled, built-in texts.
    config.setSessionTimeout(99);
    config.disableFeature(KavriSDKFeature::INTRO_SCREEN);
    texts.importTexts({{"kavri.platform.start.wrongSDK", "from an earlier session"}});
    orchestrator.resetResources();
    EXPECT_EQ(config.getSessionTimeout(), 30);
    EXPECT_EQ(config.getFeatures(), (std::vector{KavriSDKFeature::CONSENT_SCREEN, KavriSDKFeature::INTRO_SCREEN}));
    EXPECT_EQ(texts.text(KavriTextService::Keys::kavri_platform_start_wrongSDK),
              KavriTextService().text(KavriTextService::Keys::kavri_platform_start_wrongSDK));
    EXPECT_EQ(theme.resets, 1);
    // Without customisations the style is left at its reset and reading capture stays allowed.
    EXPECT_TRUE(theme.styles.empty());
    EXPECT_TRUE(config.shouldOCRSelectByUser);

    // The consent screen is switched off, a redirect link enables REDIRECT_LINK, the rating list
    // is split on ";", and the absent manual-reading key turns that flag false.
    orchestrator.processCustomization({{"public.kavri.platform.consentScreen", false},
                                       {"public.kavri.platform.redirectLink", "https://example.org/done"},
                                       {"public.kavri.platform.ios.enabledRatingApp", "org.a;org.b"},
                                       {"public.kavri.platform.customColors.primaryColor", "#123456"}});
    EXPECT_EQ(config.getFeatures(), (std::vector{KavriSDKFeature::INTRO_SCREEN, KavriSDKFeature::REDIRECT_LINK}));
    EXPECT_EQ(config.getRedirectLink(), "https://example.org/done");
    EXPECT_EQ(config.getRatingEnabledAppList(), (std::vector<std::string>{"org.a", "org.b"}));
    EXPECT_FALSE(config.shouldOCRSelectByUser);
    ASSERT_EQ(theme.styles.size(), 1u);
    // Only the one colour given is in the applied style.
    EXPECT_EQ(theme.styles[0].colors, (std::map<Color, uint64_t>{{Color::Primary, 0x123456}}));

    orchestrator.processIntroData(json::array({{{"title", "One"}}}));
    // An intro item without an image keeps a nullopt image.
    EXPECT_EQ(config.getIntroData(), (std::vector<IntroItem>{{"One", std::nullopt}}));
}

}  // namespace
}  // namespace kavri::test
