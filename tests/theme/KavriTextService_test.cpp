/*
 * Tests KavriTextService, the shared text table behind Keys. Each key has an underscore raw value
 * that round-trips through keyFromRawValue, while texts are stored under the dotted form, with
 * every underscore replaced by a dot. A Keys lookup converts the key, and a missing text falls
 * back to the underscore raw value. A string lookup falls back to the string itself or to a given
 * fallback. importTexts merges string values from a JSON object over built-in defaults and reset
 * restores them, localizedText reads a separate bundle table, and format fills {n} placeholders.
 * The fixture resets the shared instance around each test because its state lasts for the whole
 * process.
 */
#include "theme/KavriTextService.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <utility>

namespace kavri {
namespace {

using Keys = KavriTextService::Keys;

class KavriTextServiceTest : public ::testing::Test {
protected:
    void SetUp() override { texts().reset(); }
    void TearDown() override { texts().reset(); }
    // Every test reaches the same instance through shared().
    static KavriTextService& texts() { return KavriTextService::shared(); }
};

// Walks allKeys(), collecting raw values and checking that each parses back to the same key
// through keyFromRawValue.
TEST_F(KavriTextServiceTest, KeysHaveUniqueRawValuesThatRoundTrip) {
    std::set<std::string_view> raws;
    // The set keeps only distinct raw values, so a count equal to the key count means no two keys
    // share a raw value.
    for (Keys key : KavriTextService::allKeys()) {
        raws.insert(KavriTextService::rawValue(key));
        EXPECT_EQ(KavriTextService::keyFromRawValue(KavriTextService::rawValue(key)), key);
    }
    // This count has to change whenever a key is added or removed.
    EXPECT_EQ(raws.size(), 266u);
    EXPECT_EQ(KavriTextService::rawValue(Keys::kavri_platform_camera_permision_setting_title),
              "kavri_platform_camera_permision_setting_title");
    // Only the exact underscore spelling parses. The dotted form of a real key and an unknown name
    // both give no key.
    EXPECT_FALSE(KavriTextService::keyFromRawValue("kavri.platform.try.again"));
    EXPECT_FALSE(KavriTextService::keyFromRawValue("kavri_platform_unknown"));
}

// Guards the server contract: a case that is renamed or moved fails here at its index.
TEST_F(KavriTextServiceTest, EveryKeyOfTheServerContractInCaseOrder) {
    // The keys the server's text table uses, exactly as it spells them, in case order.
    const char* const expected[] = {
        "kavri_platform_facetec_instruction_message",
        "kavri_platform_facetec_instruction_startButton",
        "kavri_platform_selfie_manual_instruction_title",
        "kavri_platform_selfie_manual_instruction_message",
        "kavri_platform_selfie_manual_instruction_okButton",
        "kavri_platform_selfie_manual_preview_title",
        "kavri_platform_selfie_manual_preview_message",
        "kavri_platform_selfie_manual_preview_yesButton",
        "kavri_platform_selfie_manual_preview_redoButton",
        "kavri_platform_selfie_manual_capture_title",
        "kavri_platform_selfie_manual_capture_message",
        "kavri_platform_selfie_manual_success_message",
        "kavri_platform_label_close",
        "kavri_platform_label_capture",
        "kavri_platform_label_checkbox_checked",
        "kavri_platform_label_checkbox_unchecked",
        "kavri_platform_label_flashlight_on",
        "kavri_platform_label_flashlight_off",
        "kavri_platform_intro_header",
        "kavri_platform_intro_button_ready",
        "kavri_platform_sendingResults_bodytext",
        "kavri_platform_sendingResults_header",
        "kavri_platform_FinishIdent_finishIdent",
        "kavri_platform_FinishIdent_processFailed",
        "kavri_platform_FinishIdent_sendingResult",
        "kavri_platform_finish_completed",
        "kavri_platform_finish_pending",
        "kavri_platform_finish_unsuccessful",
        "kavri_platform_finish_title",
        "kavri_platform_finish_button",
        "kavri_platform_abort_abortButton",
        "kavri_platform_abort_cancelAbortButton",
        "kavri_platform_abort_message",
        "kavri_platform_hint_hold_phone_still",
        "kavri_platform_cancel",
        "kavri_platform_confirm",
        "kavri_platform_ok",
        "kavri_platform_reject",
        "kavri_platform_try_again",
        "kavri_platform_abort_ident_header_title",
        "kavri_platform_abort_ident_header_subtitle",
        "kavri_platform_abort_ident_submit_abort_button_text",
        "kavri_platform_abort_ident_message_thank_you",
        "kavri_platform_abort_ident_finish_button_text",
        "kavri_platform_abort_ident_other_reason_hint",
        "kavri_platform_abort_ident_reason_no_document",
        "kavri_platform_abort_ident_reason_not_ready_selfie",
        "kavri_platform_abort_ident_reason_privacy_concern",
        "kavri_platform_abort_ident_reason_not_interested",
        "kavri_platform_abort_ident_reason_app_frozen",
        "kavri_platform_abort_ident_reason_complete_later",
        "kavri_platform_abort_ident_reason_not_scan_properly",
        "kavri_platform_abort_ident_reason_other",
        "kavri_platform_classification_idselection",
        "kavri_platform_classification_idselection_country",
        "kavri_platform_classification_idselection_idtype",
        "kavri_platform_classification_idselection_idtype_dl",
        "kavri_platform_classification_idselection_idtype_idcard",
        "kavri_platform_classification_idselection_idtype_passport",
        "kavri_platform_classification_idselection_idtype_residencepermit",
        "kavri_platform_classification_idselection_idtype_paperdl",
        "kavri_platform_classification_idselection_idtype_residencepermit_paper",
        "kavri_platform_classification_idselection_idtype_idcard_paper",
        "kavri_platform_classification_idselection_proceedButton",
        "kavri_platform_classification_idselection_userfeedback",
        "kavri_platform_classification_idselection_select_issuing_country",
        "kavri_platform_classification_idselection_select_issuing_country_hint",
        "kavri_platform_classification_idselection_select_idtype",
        "kavri_platform_classification_idselection_issuing_country",
        "kavri_platform_classification_idselection_idtype_v2_idcard",
        "kavri_platform_classification_idselection_idtype_v2_passport",
        "kavri_platform_classification_idselection_idtype_v2_dl",
        "kavri_platform_classification_idselection_idtype_v2_paperdl",
        "kavri_platform_classification_idselection_idtype_v2_residencepermit",
        "kavri_platform_classification_idselection_idtype_v2_residencepermit_paper",
        "kavri_platform_classification_idselection_idtype_v2_idcard_paper",
        "kavri_platform_classification_idselection_typegroup_passport",
        "kavri_platform_classification_idselection_typegroup_id_document",
        "kavri_platform_classification_idselection_typegroup_license_driver",
        "kavri_platform_classification_idselection_typegroup_residence_permit",
        "kavri_platform_classification_idselection_button_select",
        "kavri_platform_consent_bodytext",
        "kavri_platform_consent_firstText",
        "kavri_platform_consent_firstTitle",
        "kavri_platform_consent_header",
        "kavri_platform_consent_privacyPolicy",
        "kavri_platform_consent_privacyPolicy_link",
        "kavri_platform_consent_proceedButton",
        "kavri_platform_consent_secondText",
        "kavri_platform_consent_secondTitle",
        "kavri_platform_consent_terms",
        "kavri_platform_consent_terms_link",
        "kavri_platform_facecomparison_initial",
        "kavri_platform_facecomparison_instruction_bodytext",
        "kavri_platform_facecomparison_instruction_button",
        "kavri_platform_facecomparison_instruction_header",
        "kavri_platform_liveness_instruction_bodytext",
        "kavri_platform_liveness_instruction_button",
        "kavri_platform_liveness_instruction_header",
        "kavri_platform_liveness_left_initial",
        "kavri_platform_liveness_right_initial",
        "kavri_platform_loading_scanning",
        "kavri_platform_ocr_backinstruction_bodytext",
        "kavri_platform_ocr_backinstruction_button",
        "kavri_platform_ocr_backinstruction_header",
        "kavri_platform_ocr_backside_initial",
        "kavri_platform_ocr_checkscreen_hello",
        "kavri_platform_ocr_checkscreen_instructions",
        "kavri_platform_ocr_checkscreen_proceedButton",
        "kavri_platform_ocr_checkscreen_redoButton",
        "kavri_platform_ocr_frontinstruction_bodytext",
        "kavri_platform_ocr_frontinstruction_button",
        "kavri_platform_ocr_frontinstruction_header",
        "kavri_platform_ocr_frontside_initial",
        "kavri_platform_securityfeature_analysis_bodytext",
        "kavri_platform_securityfeature_analysis_header",
        "kavri_platform_securityfeature_flashlight_off",
        "kavri_platform_securityfeature_flashlight_on",
        "kavri_platform_securityfeature_initial",
        "kavri_platform_securityfeature_instruction_bodytext",
        "kavri_platform_securityfeature_instruction_button",
        "kavri_platform_securityfeature_instruction_header",
        "kavri_platform_securityfeature_scanning",
        "kavri_platform_securityfeature_finish",
        "kavri_platform_securityfeature_noActiveTracking",
        "kavri_platform_securityfeature_v3_header_initial",
        "kavri_platform_securityfeature_v3_header_startTilting",
        "kavri_platform_securityfeature_v3_header_continuouslyTilting",
        "kavri_platform_securityfeature_v3_header_keepTilting",
        "kavri_platform_securityfeature_v3_message",
        "kavri_platform_securityfeature_analyzing_v4_header",
        "kavri_platform_securityfeature_analyzing_v4_title",
        "kavri_platform_securityfeature_analyzing_v4_message",
        "kavri_platform_securityfeature_v4_message_success",
        "kavri_platform_securityfeature_v4_message",
        "kavri_platform_securityfeature_v4_title",
        "kavri_platform_securityfeature_v5_header_step1",
        "kavri_platform_securityfeature_v5_header_step2",
        "kavri_platform_securityfeature_v5_title_step1",
        "kavri_platform_securityfeature_v5_title_step2",
        "kavri_platform_securityfeature_v5_message_step1",
        "kavri_platform_securityfeature_v5_message_step2",
        "kavri_platform_start_wrongSDK",
        "kavri_platform_error_noConnection",
        "kavri_platform_error_ok",
        "kavri_platform_start_wrongFormat",
        "kavri_platform_consent_v2_header",
        "kavri_platform_consent_v2_message",
        "kavri_platform_consent_v2_privacyPolicy",
        "kavri_platform_consent_v2_terms",
        "kavri_platform_consent_v2_proceedButton",
        "kavri_platform_consent_v2_cancel",
        "kavri_platform_ocr_v2_instruction_frontside_header",
        "kavri_platform_ocr_v2_instruction_frontside_action",
        "kavri_platform_ocr_v2_instruction_frontside_message",
        "kavri_platform_ocr2_v2_instruction_frontside_header",
        "kavri_platform_ocr2_v2_instruction_frontside_action",
        "kavri_platform_ocr2_v2_instruction_frontside_message",
        "kavri_platform_ocr_v2_instruction_frontside_startButton",
        "kavri_platform_ocr_v2_instruction_backside_header",
        "kavri_platform_ocr_v2_instruction_backside_action",
        "kavri_platform_ocr_v2_instruction_backside_message",
        "kavri_platform_ocr2_v2_instruction_backside_header",
        "kavri_platform_ocr2_v2_instruction_backside_action",
        "kavri_platform_ocr2_v2_instruction_backside_message",
        "kavri_platform_ocr_v2_instruction_backside_startButton",
        "kavri_platform_ocr_v4_instruction_frontside_title",
        "kavri_platform_ocr_v4_instruction_frontside_message",
        "kavri_platform_ocr_v4_instruction_frontside_okButton",
        "kavri_platform_ocr_v4_instruction_frontside_message_success",
        "kavri_platform_ocr_v4_instruction_backside_title",
        "kavri_platform_ocr_v4_instruction_backside_message",
        "kavri_platform_ocr_v4_instruction_backside_okButton",
        "kavri_platform_ocr_v4_instruction_backside_message_success",
        "kavri_platform_ocr2_v4_instruction_frontside_title",
        "kavri_platform_ocr2_v4_instruction_frontside_message",
        "kavri_platform_ocr2_v4_instruction_frontside_okButton",
        "kavri_platform_ocr2_v4_instruction_frontside_message_success",
        "kavri_platform_ocr2_v4_instruction_backside_title",
        "kavri_platform_ocr2_v4_instruction_backside_message",
        "kavri_platform_ocr2_v4_instruction_backside_okButton",
        "kavri_platform_ocr2_v4_instruction_backside_message_success",
        "kavri_platform_ocr_v2_frontside_initial",
        "kavri_platform_ocr_v2_frontside_success",
        "kavri_platform_ocr_v2_backside_initial",
        "kavri_platform_ocr_v2_backside_success",
        "kavri_platform_ocr_v2_scanning",
        "kavri_platform_ocr_v2_checkscreen_hello",
        "kavri_platform_ocr_v2_checkscreen_instructions",
        "kavri_platform_ocr_v2_checkscreen_proceedButton",
        "kavri_platform_ocr_v2_checkscreen_redoButton",
        "kavri_platform_ocr_manual_instruction_backside_title",
        "kavri_platform_ocr_manual_instruction_backside_message",
        "kavri_platform_ocr_manual_instruction_frontside_title",
        "kavri_platform_ocr_manual_instruction_frontside_message",
        "kavri_platform_securityfeature_v2_instruction_startButton",
        "kavri_platform_securityfeature_v3_instruction_header",
        "kavri_platform_securityfeature_v3_instruction_message",
        "kavri_platform_securityfeature_v3_instruction_description",
        "kavri_platform_securityfeature_v4_instruction_startButton",
        "kavri_platform_securityfeature_v4_instruction_title",
        "kavri_platform_securityfeature_v4_instruction_message",
        "kavri_platform_securityfeature_v4_instruction_left_circle_hologram_text",
        "kavri_platform_facecomparison_v2_instruction_header",
        "kavri_platform_facecomparison_v2_instruction_action",
        "kavri_platform_facecomparison_v2_instruction_message",
        "kavri_platform_facecomparison_v2_instruction_startButton",
        "kavri_platform_facecomparison_v2_initial",
        "kavri_platform_facecomparison_v2_finished",
        "kavri_platform_liveness_v2_instruction_header",
        "kavri_platform_liveness_v2_instruction_action",
        "kavri_platform_liveness_v2_instruction_message",
        "kavri_platform_liveness_v2_instruction_startButton",
        "kavri_platform_liveness_v2_faceleft_initial",
        "kavri_platform_liveness_v2_faceright_initial",
        "kavri_platform_liveness_v2_picture_taken",
        "kavri_platform_liveness_v2_finished",
        "kavri_platform_liveness_v3_instruction_header",
        "kavri_platform_liveness_v3_instruction_message",
        "kavri_platform_liveness_v3_instruction_description",
        "kavri_platform_liveness_v3_right_header_initial",
        "kavri_platform_liveness_v3_right_message_initial",
        "kavri_platform_liveness_v3_right_header_capturing",
        "kavri_platform_liveness_v3_right_message_capturing",
        "kavri_platform_liveness_v3_left_header_initial",
        "kavri_platform_liveness_v3_left_message_initial",
        "kavri_platform_liveness_v3_left_header_capturing",
        "kavri_platform_liveness_v3_left_message_capturing",
        "kavri_platform_liveness_v4_instruction_left_message",
        "kavri_platform_liveness_v4_instruction_right_message",
        "kavri_platform_liveness_v4_instruction_button",
        "kavri_platform_liveness_v4_instruction_stop",
        "kavri_platform_liveness_v4_popup_eyes_focus_message",
        "kavri_platform_liveness_v4_popup_face_left_message",
        "kavri_platform_liveness_v4_popup_face_right_message",
        "kavri_platform_liveness_v4_waiting_verify_message",
        "kavri_platform_liveness_v4_success_message",
        "kavri_platform_session_timeout_message",
        "kavri_platform_session_timeout_button",
        "kavri_platform_finished_v2_action",
        "kavri_platform_finished_v2_message",
        "kavri_platform_finished_v3_finishButton",
        "kavri_platform_finished_v3_title",
        "kavri_platform_finished_v3_ident_id",
        "kavri_platform_finished_v3_message",
        "kavri_platform_ident_result_ident_cancelled",
        "kavri_platform_ident_result_ident_successfully",
        "kavri_platform_ident_result_upgrade_needed",
        "kavri_platform_component_error_message_view_error",
        "kavri_platform_component_error_message_view_warning",
        "kavri_platform_camera_permision_setting_title",
        "kavri_platform_camera_permision_setting_message",
        "kavri_platform_camera_permision_setting_button_cancel",
        "kavri_platform_camera_permision_setting_button_open",
        "kavri_platform_documentcapture_v2_utilityBill_instruction_message",
        "kavri_platform_documentcapture_v2_bankDocument_instruction_message",
        "kavri_platform_documentcapture_v2_driversLicense_instruction_message",
        "kavri_platform_documentcapture_v2_preview_redoButton",
        "kavri_platform_documentcapture_v2_preview_continueButton",
        "kavri_platform_documentcapture_v2_success_message",
        "kavri_platform_documentcapture_v2_preview_message",
        "kavri_platform_documentcapture_v2_instruction_startButton",
        "kavri_platform_documentcapture_v2_userInput_continueButton",
        "kavri_platform_tick_success",
        "kavri_platform_userfeedback_captured_card_image_caption",
        "kavri_platform_userfeedback_ideal_card_image_caption",
    };
    // The table length must equal keyCount, so adding a key means adding its raw value here at its
    // case position.
    ASSERT_EQ(std::size(expected), KavriTextService::keyCount);
    for (size_t i = 0; i < KavriTextService::keyCount; ++i) {
        // Cases are compared by index, so allKeys() order must match the table exactly, and every
        // spelling must parse back to a key.
        EXPECT_EQ(KavriTextService::rawValue(KavriTextService::allKeys()[i]), expected[i]) << "case " << i;
        EXPECT_TRUE(KavriTextService::keyFromRawValue(expected[i])) << expected[i];
    }
}

TEST_F(KavriTextServiceTest, EveryBuiltInDefaultTextUnderItsDottedKey) {
    // The eleven keys that have built-in defaults, with their texts, including a multi-line text
    // and two ending in an ellipsis character.
    const std::pair<Keys, const char*> expected[] = {
        {Keys::kavri_platform_ident_result_ident_cancelled, "Ident cancelled"},
        {Keys::kavri_platform_ident_result_ident_successfully, "Success"},
        {Keys::kavri_platform_ident_result_upgrade_needed, "Please upgrade the app"},
        {Keys::kavri_platform_component_error_message_view_error, "Error\u2026"},
        {Keys::kavri_platform_component_error_message_view_warning, "Warning\u2026"},
        {Keys::kavri_platform_start_wrongSDK,
         "It looks like you are trying to perform a Talvex, Morvel or Sorvane. Please try again using our Brevan App."},
        {Keys::kavri_platform_session_timeout_message, "Your session timeout!\nClick OK to start again."},
        {Keys::kavri_platform_session_timeout_button, "OK"},
        {Keys::kavri_platform_liveness_v4_instruction_stop, "STOP"},
        {Keys::kavri_platform_hint_hold_phone_still, "Hold the phone still"},
        {Keys::kavri_platform_try_again, "Try again"},
    };
    std::set<Keys> withDefault;
    for (const auto& [key, text] : expected) {
        // Builds the dotted form: std::replace swaps every underscore, e.g.
        // kavri_platform_try_again becomes kavri.platform.try.again.
        std::string dotted(KavriTextService::rawValue(key));
        std::replace(dotted.begin(), dotted.end(), '_', '.');
        // A string lookup by the dotted form and a Keys lookup must give the same default.
        EXPECT_EQ(texts().text(dotted), text) << dotted;
        EXPECT_EQ(texts().text(key), text) << dotted;
        withDefault.insert(key);
    }
    // Every other key has no text of its own and shows its underscore form.
    for (Keys key : KavriTextService::allKeys()) {
        // withDefault marks the keys checked above. Every other case has no default and is
        // expected to show its raw value.
        if (!withDefault.count(key)) {
            EXPECT_EQ(texts().text(key), KavriTextService::rawValue(key));
        }
    }
}

// Spot checks of both lookups: a key with a default, one without, a multi-line default, a
// non-ASCII default and a short one.
TEST_F(KavriTextServiceTest, DefaultsAndUnderscoreFallback) {
    EXPECT_EQ(texts().text(Keys::kavri_platform_try_again), "Try again");
    // ocr_v2_scanning has no default, so it shows its raw value.
    EXPECT_EQ(texts().text(Keys::kavri_platform_ocr_v2_scanning), "kavri_platform_ocr_v2_scanning");
    EXPECT_EQ(texts().text(Keys::kavri_platform_session_timeout_message),
              "Your session timeout!\nClick OK to start again.");
    EXPECT_EQ(texts().text(Keys::kavri_platform_component_error_message_view_error), "Error\u2026");
    EXPECT_EQ(texts().text(Keys::kavri_platform_liveness_v4_instruction_stop), "STOP");
    // Defaults are stored under the dotted form only.
    EXPECT_EQ(texts().text(std::string("kavri.platform.try.again")), "Try again");
    // A string lookup of the underscore form finds nothing and returns the string itself.
    EXPECT_EQ(texts().text(std::string("kavri_platform_try_again")), "kavri_platform_try_again");
}

TEST_F(KavriTextServiceTest, ImportReplacesByDottedKeyAndResetRestoresDefaults) {
    // One object that mixes a dotted key overriding a default, an underscore key, non-string
    // values (a number and a nested object) and a key that no Keys case names.
    texts().importTexts({{"kavri.platform.try.again", "Nochmal"},
                         {"kavri_platform_ocr_v2_scanning", "underscore form"},
                         {"kavri.platform.ok", 42},
                         {"kavri.platform.cancel", {{"nested", "map"}}},
                         {"custom.server.key", "Server text"}});
    // The dotted key replaces the built-in default.
    EXPECT_EQ(texts().text(Keys::kavri_platform_try_again), "Nochmal");
    // The underscore form is stored as sent and is not what a Keys lookup finds.
    EXPECT_EQ(texts().text(Keys::kavri_platform_ocr_v2_scanning), "kavri_platform_ocr_v2_scanning");
    // A string lookup reaches the text stored under the underscore form as it was sent.
    EXPECT_EQ(texts().text(std::string("kavri_platform_ocr_v2_scanning")), "underscore form");
    // Values that are not texts are skipped.
    EXPECT_EQ(texts().text(Keys::kavri_platform_ok), "kavri_platform_ok");
    EXPECT_EQ(texts().text(Keys::kavri_platform_cancel), "kavri_platform_cancel");
    // The two-argument lookup returns the stored text when there is one and the fallback
    // otherwise.
    EXPECT_EQ(texts().text("custom.server.key", "fallback"), "Server text");
    EXPECT_EQ(texts().text("missing.key", "fallback"), "fallback");

    texts().reset();
    // reset restores the defaults and drops imported keys, so custom.server.key falls back to
    // itself.
    EXPECT_EQ(texts().text(Keys::kavri_platform_try_again), "Try again");
    EXPECT_EQ(texts().text(std::string("custom.server.key")), "custom.server.key");
}

TEST_F(KavriTextServiceTest, ImportOfSomethingOtherThanAMapChangesNothing) {
    // An array and a null value are both ignored, and the default survives.
    texts().importTexts(nlohmann::json::array({"kavri.platform.try.again", "x"}));
    texts().importTexts(nlohmann::json());
    EXPECT_EQ(texts().text(Keys::kavri_platform_try_again), "Try again");
}

TEST_F(KavriTextServiceTest, HasEmptyValue) {
    texts().importTexts({{"empty", ""}, {"space", " "}});
    // hasEmptyValue is true for an absent key and for a stored empty string, but false for a
    // single space.
    EXPECT_TRUE(texts().hasEmptyValue("absent"));
    EXPECT_TRUE(texts().hasEmptyValue("empty"));
    EXPECT_FALSE(texts().hasEmptyValue("space"));
}

TEST_F(KavriTextServiceTest, LocalizedTextComesFromTheBundleTable) {
    // localizedKey builds the dotted form, which localizedText then looks up in the bundle table.
    EXPECT_EQ(texts().localizedKey(Keys::kavri_platform_start_wrongFormat), "kavri.platform.start.wrongFormat");
    // These two keys have bundle entries, so their localized text differs from the dotted key. The
    // entry for error.ok is "OK".
    EXPECT_NE(texts().localizedText(Keys::kavri_platform_error_noConnection), "kavri.platform.error.noConnection");
    EXPECT_NE(texts().localizedText(Keys::kavri_platform_start_wrongFormat), "kavri.platform.start.wrongFormat");
    EXPECT_EQ(texts().localizedText(Keys::kavri_platform_error_ok), "OK");
    // Not taken from the server table, and a missing entry gives the dotted key.
    texts().importTexts({{"kavri.platform.tick.success", "server"}});
    EXPECT_EQ(texts().localizedText(Keys::kavri_platform_tick_success), "kavri.platform.tick.success");
}

TEST(KavriTextServiceFormat, Placeholders) {
    struct Case {
        std::string text;
        std::optional<std::vector<std::string>> params;
        std::string expected;
    };
    // Each {n} is replaced by parameter n at every occurrence. An index with no parameter, a null
    // list or an empty list leaves the placeholder unchanged.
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
    // Replacement runs in index order. "{0}|{1}" with {"<{1}>","B"} becomes "<{1}>|{1}" after step
    // 0 and "<B>|B" after step 1. "{10}{1}" with eleven "x" gives "xx", because step 1 does not
    // touch "{10}" and step 10 replaces it.
    for (const auto& c : cases) EXPECT_EQ(KavriTextService::format(c.text, c.params), c.expected) << c.text;

    // The single-string overload fills only {0}, copies a '$' in the parameter literally, and
    // leaves {1} as it is.
    EXPECT_EQ(KavriTextService::format("plain", "p"), "plain");
    EXPECT_EQ(KavriTextService::format("{0}x{0}", "$1"), "$1x$1");
    EXPECT_EQ(KavriTextService::format("{1}", "p"), "{1}");
}

}  // namespace
}  // namespace kavri
