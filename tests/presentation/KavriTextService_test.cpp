/*
 * Tests KavriTextService's key table, its default and imported texts, its bundle lookup and its
 * placeholder formatting. The service is a shared singleton, reset before and after each test so
 * imported texts do not leak. A Keys lookup turns the underscored raw value into a dotted key and
 * reads the table under that key. When there is no text, the lookup returns the raw value.
 * importTexts accepts only a JSON object and keeps only string values.
 */
#include "presentation/KavriTextService.hpp"

#include <gtest/gtest.h>

#include <set>

namespace kavri {
namespace {

using Keys = KavriTextService::Keys;

class KavriTextServiceTest : public ::testing::Test {
protected:
    // The singleton holds imported texts, so every test starts and ends from the defaults.
    void SetUp() override { texts().reset(); }
    void TearDown() override { texts().reset(); }
    static KavriTextService& texts() { return KavriTextService::shared(); }
};

TEST_F(KavriTextServiceTest, KeysHaveUniqueRawValuesThatRoundTrip) {
    std::set<std::string_view> raws;
    for (Keys key : KavriTextService::allKeys()) {
        raws.insert(KavriTextService::rawValue(key));
        EXPECT_EQ(KavriTextService::keyFromRawValue(KavriTextService::rawValue(key)), key);
    }
    // The set removes duplicates, so 266 entries means every key has a distinct raw value.
    EXPECT_EQ(raws.size(), 266u);
    EXPECT_EQ(KavriTextService::rawValue(Keys::kavri_platform_camera_permision_setting_title),
              "kavri_platform_camera_permision_setting_title");
    // Only the underscored form is a raw value; the dotted form maps back to no key.
    EXPECT_FALSE(KavriTextService::keyFromRawValue("kavri.platform.try.again"));
    EXPECT_FALSE(KavriTextService::keyFromRawValue("kavri_platform_unknown"));
}

TEST_F(KavriTextServiceTest, DefaultsAndUnderscoreFallback) {
    EXPECT_EQ(texts().text(Keys::kavri_platform_try_again), "Try again");
    // This key has no default text, so the lookup returns its underscored raw value.
    EXPECT_EQ(texts().text(Keys::kavri_platform_ocr_v2_scanning), "kavri_platform_ocr_v2_scanning");
    EXPECT_EQ(texts().text(Keys::kavri_platform_session_timeout_message),
              "Your session timeout!\nClick OK to start again.");
    EXPECT_EQ(texts().text(Keys::kavri_platform_component_error_message_view_error), "Error\u2026");
    EXPECT_EQ(texts().text(Keys::kavri_platform_liveness_v4_instruction_stop), "STOP");
    // Defaults are stored under the dotted form only.
    EXPECT_EQ(texts().text(std::string("kavri.platform.try.again")), "Try again");
    EXPECT_EQ(texts().text(std::string("kavri_platform_try_again")), "kavri_platform_try_again");
}

TEST_F(KavriTextServiceTest, ImportReplacesByDottedKeyAndResetRestoresDefaults) {
    // The imports mix a string, an underscored key, a number, a nested object and an unknown key;
    // only string values are kept.
    texts().importTexts({{"kavri.platform.try.again", "Nochmal"},
                         {"kavri_platform_ocr_v2_scanning", "underscore form"},
                         {"kavri.platform.ok", 42},
                         {"kavri.platform.cancel", {{"nested", "map"}}},
                         {"custom.server.key", "Server text"}});
    EXPECT_EQ(texts().text(Keys::kavri_platform_try_again), "Nochmal");
    // The underscore form is stored as sent and is not what a Keys lookup finds.
    EXPECT_EQ(texts().text(Keys::kavri_platform_ocr_v2_scanning), "kavri_platform_ocr_v2_scanning");
    EXPECT_EQ(texts().text(std::string("kavri_platform_ocr_v2_scanning")), "underscore form");
    // Values that are not texts are skipped.
    EXPECT_EQ(texts().text(Keys::kavri_platform_ok), "kavri_platform_ok");
    EXPECT_EQ(texts().text(Keys::kavri_platform_cancel), "kavri_platform_cancel");
    // The two-argument form returns the given fallback when the key has no entry.
    EXPECT_EQ(texts().text("custom.server.key", "fallback"), "Server text");
    EXPECT_EQ(texts().text("missing.key", "fallback"), "fallback");

    // reset removes imported texts, including keys not in Keys, and restores the defaults.
    texts().reset();
    EXPECT_EQ(texts().text(Keys::kavri_platform_try_again), "Try again");
    EXPECT_EQ(texts().text(std::string("custom.server.key")), "custom.server.key");
}

TEST_F(KavriTextServiceTest, ImportOfSomethingOtherThanAMapChangesNothing) {
    // Neither an array nor a JSON null is an object, so both imports are ignored.
    texts().importTexts(nlohmann::json::array({"kavri.platform.try.again", "x"}));
    texts().importTexts(nlohmann::json());
    EXPECT_EQ(texts().text(Keys::kavri_platform_try_again), "Try again");
}

TEST_F(KavriTextServiceTest, HasEmptyValue) {
    texts().importTexts({{"empty", ""}, {"space", " "}});
    // An absent key counts as empty, while a single space does not.
    EXPECT_TRUE(texts().hasEmptyValue("absent"));
    EXPECT_TRUE(texts().hasEmptyValue("empty"));
    EXPECT_FALSE(texts().hasEmptyValue("space"));
}

TEST_F(KavriTextServiceTest, LocalizedTextComesFromTheBundleTable) {
    // localizedKey turns underscores into dots but keeps the letter case.
    EXPECT_EQ(texts().localizedKey(Keys::kavri_platform_start_wrongFormat), "kavri.platform.start.wrongFormat");
    // These two keys have bundle entries, so the text differs from the dotted key.
    EXPECT_NE(texts().localizedText(Keys::kavri_platform_error_noConnection), "kavri.platform.error.noConnection");
    EXPECT_NE(texts().localizedText(Keys::kavri_platform_start_wrongFormat), "kavri.platform.start.wrongFormat");
    EXPECT_EQ(texts().localizedText(Keys::kavri_platform_error_ok), "OK");
    // Not taken from the server table, and a missing entry gives the dotted key.
    texts().importTexts({{"kavri.platform.tick.success", "server"}});
    // localizedText reads only the bundle table; the imported server text is ignored, and with no
    // bundle entry the dotted key is returned.
    EXPECT_EQ(texts().localizedText(Keys::kavri_platform_tick_success), "kavri.platform.tick.success");
}

TEST(KavriTextServiceFormat, Placeholders) {
    struct Case {
        std::string text;
        std::optional<std::vector<std::string>> params;
        std::string expected;
    };
    // Each case gives the text, the optional parameters and the result; unused parameters are
    // dropped and placeholders without a parameter stay as they are.
    const Case cases[] = {
        {"no placeholder", std::vector<std::string>{"x"}, "no placeholder"},
        {"{0} and {0}", std::vector<std::string>{"A"}, "A and A"},
        {"{0}-{1}-{2}", std::vector<std::string>{"a", "b"}, "a-b-{2}"},
        {"{0}", std::nullopt, "{0}"},
        {"{0}", std::vector<std::string>{}, "{0}"},
        // A parameter holding a later placeholder is rewritten in that later step.
        {"{0}|{1}", std::vector<std::string>{"<{1}>", "B"}, "<B>|B"},
        {"{10}{1}", std::vector<std::string>(11, "x"), "xx"},
    };
    for (const auto& c : cases) EXPECT_EQ(KavriTextService::format(c.text, c.params), c.expected) << c.text;

    // The single-string overload fills only {0}.
    EXPECT_EQ(KavriTextService::format("plain", "p"), "plain");
    // "$1" is inserted as literal text, not treated as a group reference.
    EXPECT_EQ(KavriTextService::format("{0}x{0}", "$1"), "$1x$1");
    EXPECT_EQ(KavriTextService::format("{1}", "p"), "{1}");
}

}  // namespace
}  // namespace kavri
