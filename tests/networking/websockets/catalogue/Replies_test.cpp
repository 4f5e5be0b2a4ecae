/*
 * Builds binary reply frames with the `wire` helpers and checks what each websocket response type
 * reads from them. `reply` wraps a payload in the three common fields, and `wrongKinds` puts a
 * float under every given key, so each test can compare a well-formed payload with missing, empty
 * and wrongly typed ones. Any field that fails to read keeps its default value. Some tests also
 * re-pack a response and compare the bytes it writes back.
 */
#include <gtest/gtest.h>

#include "ManualClockFixture.hpp"
#include "WireBytes.hpp"
#include "networking/websockets/AddDocumentImageCaptureResponse.hpp"
#include "networking/websockets/ClassificationResponse.hpp"
#include "networking/websockets/FaceComparisonResponse.hpp"
#include "networking/websockets/FaceDocumentImageVerificationResponse.hpp"
#include "networking/websockets/FinishResponse.hpp"
#include "networking/websockets/FrontalFaceImageVerificationResponse.hpp"
#include "networking/websockets/ManualClassificationResponse.hpp"
#include "networking/websockets/OcrResponse.hpp"
#include "networking/websockets/SecurityFeatureResponse.hpp"
#include "networking/websockets/SecurityFeatureShowFrontInstructionResponse.hpp"
#include "networking/websockets/SegmentationResponse.hpp"
#include "networking/websockets/StartDocumentComponentResponse.hpp"
#include "networking/websockets/StartResponse.hpp"
#include "networking/websockets/facetec_liveness/FaceTecLivenessResponse.hpp"

namespace kavri {
namespace {

using namespace wire;

/// A reply frame of `command` moving to `nextState`, with `data` as its "data" value (left out
/// when empty).
Bytes reply(std::string_view command, std::string_view nextState, const Bytes& data) {
    // The map header must equal the number of pairs that follow, so it is 3 without data and 4
    // with it.
    const Bytes common = kv("id", fixint(3)) + kv("command", str(command)) + kv("next_state", str(nextState));
    return data.empty() ? map(3) + common : map(4) + common + kv("data", data);
}

/// Every field of a payload under a value of the wrong kind: none of them may be read.
Bytes wrongKinds(std::initializer_list<std::string_view> keys) {
    // The header count is taken from the number of keys, and each key gets the same 32-bit float
    // 1.
    Bytes data = map(static_cast<int>(keys.size()));
    for (auto key : keys) data = data + kv(key, f32(1));
    return data;
}

TEST(ReplyCatalogueTest, StartReplyReadsTheServersVersionAndIgnoresData) {
    // The data map is given but ignored. The version is read from the top level.
    StartResponse withData(map(3) + kv("command", str("START")) + kv("version", str("3.0.0")) +
                           kv("data", map(1) + kv("x", fixint(1))));
    EXPECT_EQ(withData.version, "3.0.0");
    EXPECT_EQ(withData.command, Command::START);
    StartResponse without(map(1) + kv("command", str("START")));
    // Without a version field, the reply falls back to "2.10.0".
    EXPECT_EQ(without.version, "2.10.0");
}

TEST(ReplyCatalogueTest, SegmentationReplyReadsCorners) {
    SegmentationResponse full(reply("SEGMENTATION", "FRONT_CLASSIFICATION",
                                    map(1) + kv("corners", map(2) + kv("x1", f32(4.5f)) + kv("y3", f64(2.25)))));
    EXPECT_EQ(full.nextState, SessionState::FRONT_CLASSIFICATION);
    EXPECT_EQ(full.data->corners->x1, 4.5f);
    EXPECT_EQ(full.data->corners->y3, 2.25f);

    // No data, an empty map, an array where a map is expected, and a float all leave the corners
    // empty; none of them fails the parse.
    for (const Bytes& data : {Bytes{}, map(0), map(1) + kv("corners", array(1) + f32(1)), wrongKinds({"corners"})}) {
        SegmentationResponse empty(reply("SEGMENTATION", "FRONT_CLASSIFICATION", data));
        EXPECT_TRUE(empty.data->corners->isEmpty());
    }
}

TEST(ReplyCatalogueTest, ClassificationReplyReadsVerdictsAndOptions) {
    const Bytes verdict = map(2) + kv("classification", str("ID_DEU")) + kv("probability", f64(0.93));
    const Bytes option = map(2) + kv("country_code", str("DEU")) + kv("document_types", array(1) + str("IDCARD"));
    ClassificationResponse full(reply("CLASSIFICATION", "FRONT_TRACKING_CONFIRMATION",
                                      map(3) + kv("classifications", array(1) + verdict) +
                                          kv("document_options", map(1) + kv("Germany", option)) +
                                          kv("classification_options", map(2) + kv("a", verdict) + kv("b", nil()))));
    ASSERT_EQ(full.data->classifications.size(), 1u);
    EXPECT_EQ(full.data->classifications[0]->classification, "ID_DEU");
    EXPECT_EQ(full.data->classifications[0]->probability, 0.93);
    ASSERT_EQ(full.data->documentOptions.count("Germany"), 1u);
    EXPECT_EQ(full.data->documentOptions.at("Germany")->countryName, "Germany");
    EXPECT_EQ(full.data->documentOptions.at("Germany")->documentTypes, std::vector<DocumentType>{DocumentType::IDCARD});
    EXPECT_EQ(full.data->classificationOptions.size(), 1u);

    // Re-packed with its payload and read again, the options survive.
    ClassificationResponse replayed(full.packed());
    EXPECT_EQ(replayed.data->documentOptions.at("Germany")->documentTypes,
              std::vector<DocumentType>{DocumentType::IDCARD});
    EXPECT_EQ(replayed.data->classifications[0]->probability, 0.93);
    EXPECT_EQ(replayed.packed(), full.packed());

    ClassificationResponse mixed(
        reply("CLASSIFICATION", "FRONT_OCR", map(1) + kv("classifications", array(2) + verdict + str("x"))));
    EXPECT_TRUE(mixed.data->classifications.empty());
    ClassificationResponse wrong(reply("CLASSIFICATION", "FRONT_OCR",
                                       wrongKinds({"classifications", "document_options", "classification_options"})));
    EXPECT_TRUE(wrong.data->classifications.empty());
    EXPECT_TRUE(wrong.data->documentOptions.empty());
    EXPECT_TRUE(wrong.data->classificationOptions.empty());
}

TEST(ReplyCatalogueTest, ManualClassificationReplyReadsOneVerdict) {
    ManualClassificationResponse full(
        reply("MANUAL_CLASSIFICATION", "FRONT_TRACKING_CONFIRMATION",
              map(1) + kv("classification", map(2) + kv("classification", str("P")) + kv("probability", f64(1.0)))));
    EXPECT_EQ(full.data->classification->classification, "P");
    EXPECT_EQ(full.data->classification->probability, 1.0);
    ManualClassificationResponse none(reply("MANUAL_CLASSIFICATION", "FRONT_OCR", map(0)));
    EXPECT_EQ(none.data->classification->classification, "");
    EXPECT_EQ(none.data->classification->probability, 0.0);
}

TEST(ReplyCatalogueTest, OcrReplyReadsResultsSuccessAndNumber) {
    test::LogCapture log;
    OcrResponse full(reply(
        "OCR", "OCR_CONFIRMATION",
        map(3) +
            kv("ocr_results", array(1) + map(2) + kv("plain_text", str("Ann")) + kv("field_type", str("firstname"))) +
            kv("ocr_success", boolean(true)) + kv("document_number", raw({0xcc, 200}))));
    ASSERT_EQ(full.data->ocrResults.size(), 1u);
    EXPECT_TRUE(full.data->ocrSuccess);
    EXPECT_EQ(full.data->documentNumber, 200);

    OcrResponse wrong(
        reply("OCR", "OCR_CONFIRMATION", map(2) + kv("ocr_success", fixint(1)) + kv("document_number", str("200"))));
    EXPECT_FALSE(wrong.data->ocrSuccess);
    EXPECT_EQ(wrong.data->documentNumber, 0);
    OcrResponse none(reply("OCR", "OCR_CONFIRMATION", {}));
    EXPECT_FALSE(none.data->ocrSuccess);
    // With no data field, the response reports no data map at all.
    EXPECT_FALSE(none.hasDataMap());
}

TEST(ReplyCatalogueTest, InstructionReplyReadsTheLiteralTimeoutKey) {
    struct Case {
        Bytes data;
        int64_t timeout;
    };
    // Only the exact upper-case key with an integer value is read. Other spellings, and the same
    // key holding a float, leave the timeout at 0.
    const Case cases[] = {
        {map(1) + kv("FIELD_TIMEOUT", fixint(45)), 45},
        {map(1) + kv("timeout", fixint(45)), 0},
        {map(1) + kv("field_timeout", fixint(45)), 0},
        {map(1) + kv("FIELD_TIMEOUT", f64(45)), 0},
    };
    for (const auto& c : cases) {
        SecurityFeatureShowFrontInstructionResponse response(
            reply("SHOW_SECURITY_FEATURE_INSTRUCTION", "FRONT_SECURITY_FEATURE", c.data));
        EXPECT_EQ(response.data->timeoutSeconds, c.timeout);
    }
}

TEST(ReplyCatalogueTest, BooleanVerdictReplies) {
    struct Case {
        const char* what;
        Bytes data;
        bool result;
        std::string message;
    };
    const Case cases[] = {
        {"result and message", map(2) + kv("result", boolean(true)) + kv("message", str("ok")), true, "ok"},
        {"message alone", map(1) + kv("message", str("ok")), false, "ok"},
        {"result as integer", map(1) + kv("result", fixint(1)), false, ""},
        {"no data", {}, false, ""},
        {"nil values", map(2) + kv("result", nil()) + kv("message", nil()), false, ""},
    };
    // One frame is read by four response types, whatever command it names. Each reads `result`
    // only from a boolean and `message` only from a string; nil gives the defaults.
    for (const auto& c : cases) {
        const Bytes frame = reply("LOOKLEFT_IMAGE_VERIFICATION", "FACE_LOOKRIGHT_IMAGE_VERIFICATION", c.data);
        FrontalFaceImageVerificationResponse frontal(frame);
        EXPECT_EQ(frontal.data->result, c.result) << c.what;
        EXPECT_EQ(frontal.data->message, c.message) << c.what;
        FaceDocumentImageVerificationResponse document(frame);
        EXPECT_EQ(document.data->result, c.result) << c.what;
        FaceComparisonResponse comparison(frame);
        EXPECT_EQ(comparison.data->result, c.result) << c.what;
        FaceTecLivenessResponse faceTec(frame);
        EXPECT_EQ(faceTec.data->result, c.result) << c.what;
        EXPECT_EQ(faceTec.data->message, c.message) << c.what;
    }
    SecurityFeatureResponse security(
        reply("SECURITY_FEATURE", "BACK_SEGMENTATION", map(1) + kv("security", boolean(true))));
    // The security reply and the finish reply each read their own boolean key.
    EXPECT_TRUE(security.data->security);
    FinishResponse finish(reply("FINISH", "FINISHED", map(1) + kv("finished", boolean(true))));
    EXPECT_TRUE(finish.data->finished);
}

TEST(ReplyCatalogueTest, DocumentImageVerdictIsNotRepacked) {
    FaceDocumentImageVerificationResponse document(
        reply("DOCUMENT_IMAGE_VERIFICATION", "FACE_COMPARISON", map(1) + kv("result", boolean(true))));
    // Re-packing writes an empty data map, so the result read earlier is not carried back out.
    const Bytes repacked = document.packed();
    const Bytes tail = kv("data", map(0));
    // This guard keeps the iterator arithmetic below within the buffer.
    ASSERT_GE(repacked.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), repacked.end() - static_cast<long>(tail.size())));

    FrontalFaceImageVerificationResponse frontal(
        reply("FRONTAL_IMAGE_VERIFICATION", "FACE_COMPARISON", map(1) + kv("result", boolean(true))));
    // The frontal response, by contrast, re-packs both of its fields, including the empty message
    // it was never sent.
    const Bytes withPayload = kv("data", map(2) + kv("result", boolean(true)) + kv("message", str("")));
    const Bytes frontalBytes = frontal.packed();
    EXPECT_TRUE(
        std::equal(withPayload.begin(), withPayload.end(), frontalBytes.end() - static_cast<long>(withPayload.size())));
}

TEST(ReplyCatalogueTest, DocumentComponentReplies) {
    const Bytes field = map(2) + kv("field_type", str("iban")) + kv("dropdown", boolean(false));
    StartDocumentComponentResponse start(
        reply("START_DOCUMENT_COMPONENT", "SHOW_DOCUMENT_INSTRUCTION",
              map(4) + kv("document_type", str("UTILITY_BILL")) + kv("height_ratio", raw({0xd1, 0x01, 0x29})) +
                  kv("width_ratio", raw({0xcc, 210})) + kv("input_configs", array(2) + field + field)));
    EXPECT_EQ(start.data->documentType, "UTILITY_BILL");
    EXPECT_EQ(start.data->heightRatio, 297);
    EXPECT_EQ(start.data->widthRatio, 210);
    EXPECT_EQ(start.data->userInputFields.size(), 2u);

    StartDocumentComponentResponse wrong(
        reply("START_DOCUMENT_COMPONENT", "SHOW_DOCUMENT_INSTRUCTION",
              wrongKinds({"document_type", "height_ratio", "width_ratio", "input_configs"})));
    // Every wrongly typed field falls back to empty or zero.
    EXPECT_EQ(wrong.data->documentType, "");
    EXPECT_EQ(wrong.data->heightRatio, 0);
    EXPECT_TRUE(wrong.data->userInputFields.empty());

    AddDocumentImageCaptureResponse capture(
        reply("ADDITIONAL_DOCUMENT_IMAGE_CAPTURE", "DOCUMENT_IMAGE_CONFIRMATION", map(1) + kv("image_id", fixint(17))));
    EXPECT_EQ(capture.data->imageId, 17);
    EXPECT_TRUE(capture.hasDataMap());
    AddDocumentImageCaptureResponse noData(
        reply("ADDITIONAL_DOCUMENT_IMAGE_CAPTURE", "DOCUMENT_IMAGE_CONFIRMATION", {}));
    EXPECT_EQ(noData.data->imageId, 0);
    // With no data field, the image id stays 0 and no data map is reported.
    EXPECT_FALSE(noData.hasDataMap());
}

}  // namespace
}  // namespace kavri
