/*
 * Pins the wire form of every websocket request type against two references: exact golden bytes
 * built with the wire helpers, and a text view of what the msgpack-c reader decodes from the
 * packed frame. catalogue() builds one Row per request case, pairing the request object with both
 * expectations. The first two tests walk the same rows, so a new request needs one row with both
 * its bytes and its view. describe() and describeFrame() turn a decoded frame into a string that
 * keeps integer, float32, float64, text and binary apart and lists map keys in wire order. The
 * last two tests check that long texts and large images switch to MessagePack's wider length
 * headers.
 */
#include <gtest/gtest.h>

#include <iomanip>
#include <msgpack.hpp>
#include <sstream>

#include "WireBytes.hpp"
#include "networking/websockets/AbortRequest.hpp"
#include "networking/websockets/AddDocumentImageCaptureRequest.hpp"
#include "networking/websockets/ClassificationRequest.hpp"
#include "networking/websockets/DocumentImageCaptureRequest.hpp"
#include "networking/websockets/DocumentImageConfirmationRequest.hpp"
#include "networking/websockets/DocumentImageVerificationRequest.hpp"
#include "networking/websockets/FaceComparisonRequest.hpp"
#include "networking/websockets/FaceDocumentImageVerificationRequest.hpp"
#include "networking/websockets/FinishDocumentComponentRequest.hpp"
#include "networking/websockets/FinishRequest.hpp"
#include "networking/websockets/FrontalFaceImageVerificationRequest.hpp"
#include "networking/websockets/LivenessDetectionRequest.hpp"
#include "networking/websockets/LookLeftFaceImageVerificationRequest.hpp"
#include "networking/websockets/LookRightFaceImageVerificationRequest.hpp"
#include "networking/websockets/ManualClassificationRequest.hpp"
#include "networking/websockets/OcrConfirmationRequest.hpp"
#include "networking/websockets/OcrRequest.hpp"
#include "networking/websockets/ReconnectRequest.hpp"
#include "networking/websockets/SaveDocumentDataRequest.hpp"
#include "networking/websockets/SecurityFeatureRequest.hpp"
#include "networking/websockets/SegmentationRequest.hpp"
#include "networking/websockets/SendInstructionsRequest.hpp"
#include "networking/websockets/ShowDocumentDataInputRequest.hpp"
#include "networking/websockets/ShowInstructionRequest.hpp"
#include "networking/websockets/StartComponentRequest.hpp"
#include "networking/websockets/StartDocumentComponentRequest.hpp"
#include "networking/websockets/StartRequest.hpp"
#include "networking/websockets/TrackingConfirmationRequest.hpp"
#include "networking/websockets/facetec_liveness/FaceTecLivenessRequest.hpp"

namespace kavri {
namespace {

using namespace wire;
using S = SessionState;

// --- What a standard MessagePack reader makes of our bytes -----------------------------------

std::string number(double v) {
    // Fifteen significant digits print the values used here exactly. 1700000000123.5 has 14 digits
    // and shows in full, where the default precision of six would print 1.7e+12, and the double
    // 0.93 prints as 0.93.
    std::ostringstream out;
    out << std::setprecision(15) << v;
    return out.str();
}

/// A compact text of a value as the standard reader sees it, keeping kinds apart: "f32:1.5",
/// "f64:0.93", bin(0102), "text", and maps in wire order with bare text keys.
std::string describe(const msgpack::object& o) {
    // Recurses through arrays and maps. The kind prefix lets a view tell f32:2 from f64:2 from the
    // integer 2, so a request that changes a float's width fails the standard-view test even when
    // the value is equal.
    switch (o.type) {
        case msgpack::type::NIL: return "nil";
        case msgpack::type::BOOLEAN: return o.via.boolean ? "true" : "false";
        case msgpack::type::POSITIVE_INTEGER: return std::to_string(o.via.u64);
        case msgpack::type::NEGATIVE_INTEGER: return std::to_string(o.via.i64);
        // msgpack-c widens a float32 into via.f64, so the prefix is the only trace of its width.
        // 1.5 and 10.25 are exact in single precision and print as written, while 0.93 stored as
        // float32 would print as 0.930000007152557.
        case msgpack::type::FLOAT32: return "f32:" + number(o.via.f64);
        case msgpack::type::FLOAT64: return "f64:" + number(o.via.f64);
        // Quoting keeps the text "5" distinct from the integer 5; map keys below are the exception
        // and appear bare.
        case msgpack::type::STR: return '"' + std::string(o.via.str.ptr, o.via.str.size) + '"';
        case msgpack::type::BIN: {
            std::ostringstream out;
            out << "bin(";
            for (uint32_t i = 0; i < o.via.bin.size; ++i) {
                // Each byte prints as two lower-case hex digits. setw has to be set for every byte
                // because it resets after each insertion, and the mask stops a signed char such as
                // 0xab from widening to ffffffab. {1,2,3} gives bin(010203) and an empty buffer
                // gives bin().
                out << std::hex << std::setw(2) << std::setfill('0')
                    << (static_cast<unsigned>(o.via.bin.ptr[i]) & 0xff);
            }
            return out.str() + ")";
        }
        case msgpack::type::ARRAY: {
            std::string out = "[";
            for (uint32_t i = 0; i < o.via.array.size; ++i) out += (i ? "," : "") + describe(o.via.array.ptr[i]);
            return out + "]";
        }
        case msgpack::type::MAP: {
            std::string out = "{";
            for (uint32_t i = 0; i < o.via.map.size; ++i) {
                const auto& entry = o.via.map.ptr[i];
                // Text keys print bare, so a view reads like {id:1,...}; any other key falls back
                // to describe() and keeps its kind marker.
                const std::string key = entry.key.type == msgpack::type::STR
                                            ? std::string(entry.key.via.str.ptr, entry.key.via.str.size)
                                            : describe(entry.key);
                out += (i ? "," : "") + key + ":" + describe(entry.val);
            }
            return out + "}";
        }
        default: return "?";
    }
}

/// The standard reader's view of a whole frame; "trailing bytes" when it does not use them all.
std::string describeFrame(const Bytes& bytes) {
    try {
        std::size_t offset = 0;
        // unpack advances offset to just past the first complete object. The object_handle owns
        // the memory the object points into, so describe() has to run while handle is still in
        // scope.
        msgpack::object_handle handle =
            msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size(), offset);
        // Two concatenated values, or one value followed by stray bytes, give this text instead of
        // a view, so golden bytes with extra content cannot pass the standard-view test.
        if (offset != bytes.size()) return "trailing bytes";
        return describe(handle.get());
    } catch (const std::exception& e) {
        // msgpack-c throws on truncated or invalid input. The message goes into the result, so
        // EXPECT_EQ shows why a frame failed and the loop over rows carries on.
        return std::string("unreadable: ") + e.what();
    }
}

// --- Fixed inputs ---------------------------------------------------------------------------

const Bytes kImage{1, 2, 3};
// The standard view of kImage, written once so every row with an image can splice it into its
// expected text.
const std::string kImageText = "bin(010203)";

// Returns a fresh object on each call, so no two requests share one Corners. The eight arguments
// are in x1, y1, x2, y2, x3, y3, x4, y4 order, which cornersBytes() and kCornersText spell out key
// by key.
std::shared_ptr<Corners> corners() {
    return std::make_shared<Corners>(1.5f, 2, 10.25f, 2, 10.25f, 8, 1.5f, 8);
}
// Golden bytes for corners(). Each coordinate goes out as float32 even where the value is whole,
// such as y1 = 2, and the keys follow the constructor's order.
Bytes cornersBytes() {
    return map(8) + kv("x1", f32(1.5f)) + kv("y1", f32(2)) + kv("x2", f32(10.25f)) + kv("y2", f32(2)) +
           kv("x3", f32(10.25f)) + kv("y3", f32(8)) + kv("x4", f32(1.5f)) + kv("y4", f32(8));
}
// Eight entries matching cornersBytes(), each marked f32 because the standard reader sees float32
// values.
const std::string kCornersText =
    "{x1:f32:1.5,y1:f32:2,x2:f32:10.25,y2:f32:2,x3:f32:10.25,y3:f32:8,x4:f32:1.5,y4:f32:8}";

/// 1700000000123.5 ms since 1970, a time in 2023 with a fraction.
constexpr double kTimestamp = 1700000000123.5;

// Builds the five head entries that every request's view starts with and leaves the map open.
// Callers close it with "}" or continue with ",data:{...}}".
std::string head(int id, const std::string& command, const std::string& token, const std::string& state) {
    return "{id:" + std::to_string(id) + ",command:\"" + command + "\",version:\"2.10.0\",token:\"" + token +
           "\",state:\"" + state + "\"";
}

// One catalogue case: name labels failures, request is packed by both tests, golden is the exact
// expected frame, and standardView is the expected output of describeFrame() for it.
struct Row {
    std::string name;
    std::shared_ptr<Sendable> request;
    Bytes golden;
    std::string standardView;
};

// Builds all rows anew on each call, so the two tests never share request objects. Rows that pass
// 5 as requestHead's first argument have five top-level keys in their view; rows that pass 6 add
// the data entry.
std::vector<Row> catalogue() {
    std::vector<Row> rows;
    // Shared payload pieces: classification and result each feed one row, and faceTec carries one
    // one-byte image and five empty ones.
    auto classification = std::make_shared<ClassificationResult>();
    classification->classification = "ID";
    classification->probability = 0.93;
    auto result = std::make_shared<UserInputResult>();
    result->fieldType = "name";
    result->value = "Ann";
    auto faceTec =
        std::make_shared<FaceTecLivenessRequestPayload>("QUJD", Bytes{9}, Bytes{}, Bytes{}, Bytes{}, Bytes{}, Bytes{});

    // Requests without data: five entries.
    rows.push_back({"StartRequest with empty token", std::make_shared<StartRequest>(1, ""),
                    requestHead(5, fixint(1), "START", "", "START"), head(1, "START", "", "START") + "}"});
    // An empty token, as in the row above, is still written as an empty string and not dropped.
    // Without a SessionState argument the state comes from the type: START here, NONE for
    // reconnect and abort, PROCESSING_DATA for finish.
    rows.push_back({"StartRequest", std::make_shared<StartRequest>(1, "KEY-1"),
                    requestHead(5, fixint(1), "START", "KEY-1", "START"), head(1, "START", "KEY-1", "START") + "}"});
    rows.push_back({"ReconnectRequest", std::make_shared<ReconnectRequest>(2, "tok"),
                    requestHead(5, fixint(2), "RECONNECT", "tok", "NONE"), head(2, "RECONNECT", "tok", "NONE") + "}"});
    rows.push_back({"AbortRequest", std::make_shared<AbortRequest>(3, "tok"),
                    requestHead(5, fixint(3), "ABORT", "tok", "NONE"), head(3, "ABORT", "tok", "NONE") + "}"});
    rows.push_back({"FinishRequest", std::make_shared<FinishRequest>(4, "tok"),
                    requestHead(5, fixint(4), "FINISH", "tok", "PROCESSING_DATA"),
                    head(4, "FINISH", "tok", "PROCESSING_DATA") + "}"});
    // From here on, the state text is the name of the S argument, while the command text is fixed
    // by the request type.
    rows.push_back({"StartComponentRequest", std::make_shared<StartComponentRequest>(5, "tok", S::START),
                    requestHead(5, fixint(5), "START_COMPONENT", "tok", "START"),
                    head(5, "START_COMPONENT", "tok", "START") + "}"});
    rows.push_back({"StartDocumentComponentRequest",
                    std::make_shared<StartDocumentComponentRequest>(6, "tok", S::START_DOCUMENT_COMPONENT),
                    requestHead(5, fixint(6), "START_DOCUMENT_COMPONENT", "tok", "START_DOCUMENT_COMPONENT"),
                    head(6, "START_DOCUMENT_COMPONENT", "tok", "START_DOCUMENT_COMPONENT") + "}"});
    rows.push_back({"ShowDocumentDataInputRequest",
                    std::make_shared<ShowDocumentDataInputRequest>(7, "tok", S::SHOW_DOCUMENT_DATA_INPUT),
                    requestHead(5, fixint(7), "SHOW_DOCUMENT_DATA_INPUT", "tok", "SHOW_DOCUMENT_DATA_INPUT"),
                    head(7, "SHOW_DOCUMENT_DATA_INPUT", "tok", "SHOW_DOCUMENT_DATA_INPUT") + "}"});
    rows.push_back({"FinishDocumentComponentRequest",
                    std::make_shared<FinishDocumentComponentRequest>(11, "tok", S::FINISH_DOCUMENT_COMPONENT),
                    requestHead(5, fixint(11), "FINISH_DOCUMENT_COMPONENT", "tok", "FINISH_DOCUMENT_COMPONENT"),
                    head(11, "FINISH_DOCUMENT_COMPONENT", "tok", "FINISH_DOCUMENT_COMPONENT") + "}"});
    rows.push_back({"ShowInstructionRequest",
                    std::make_shared<ShowInstructionRequest>(22, "tok", S::SHOW_FRONT_SECURITY_INSTRUCTION),
                    requestHead(5, fixint(22), "SHOW_INSTRUCTION", "tok", "SHOW_FRONT_SECURITY_INSTRUCTION"),
                    head(22, "SHOW_INSTRUCTION", "tok", "SHOW_FRONT_SECURITY_INSTRUCTION") + "}"});
    // A different type from the row above that still sends the SHOW_INSTRUCTION command; only its
    // state differs.
    rows.push_back({"SendInstructionsRequest",
                    std::make_shared<SendInstructionsRequest>(23, "tok", S::SHOW_FACE_COMPARISON_INSTRUCTION),
                    requestHead(5, fixint(23), "SHOW_INSTRUCTION", "tok", "SHOW_FACE_COMPARISON_INSTRUCTION"),
                    head(23, "SHOW_INSTRUCTION", "tok", "SHOW_FACE_COMPARISON_INSTRUCTION") + "}"});
    // Command and state differ here: the command is COMPARISON and the state is FACE_COMPARISON.
    // The next row likewise sends LIVE_DETECTION with FACE_LIVENESS.
    rows.push_back({"FaceComparisonRequest", std::make_shared<FaceComparisonRequest>(27, "tok", S::FACE_COMPARISON),
                    requestHead(5, fixint(27), "COMPARISON", "tok", "FACE_COMPARISON"),
                    head(27, "COMPARISON", "tok", "FACE_COMPARISON") + "}"});
    rows.push_back({"LivenessDetectionRequest", std::make_shared<LivenessDetectionRequest>(30, "tok", S::FACE_LIVENESS),
                    requestHead(5, fixint(30), "LIVE_DETECTION", "tok", "FACE_LIVENESS"),
                    head(30, "LIVE_DETECTION", "tok", "FACE_LIVENESS") + "}"});

    // Requests with a payload: six entries, the payload nested under "data".
    rows.push_back({"SaveDocumentDataRequest",
                    std::make_shared<SaveDocumentDataRequest>(8, "tok", S::SUBMIT_DOCUMENT_DATA_INPUT,
                                                              std::vector<std::shared_ptr<UserInputResult>>{result}),
                    requestHead(6, fixint(8), "SUBMIT_DOCUMENT_DATA_INPUT", "tok", "SUBMIT_DOCUMENT_DATA_INPUT") +
                        kv("data", map(1) + kv("user_input_results", array(1) + map(2) + kv("field_type", str("name")) +
                                                                         kv("value", str("Ann")))),
                    head(8, "SUBMIT_DOCUMENT_DATA_INPUT", "tok", "SUBMIT_DOCUMENT_DATA_INPUT") +
                        ",data:{user_input_results:[{field_type:\"name\",value:\"Ann\"}]}}"});
    // Both texts are 33 bytes, past the 31 that MessagePack's one-byte fixstr header can hold, so
    // they take the str8 form with a separate length byte.
    rows.push_back(
        {"AddDocumentImageCaptureRequest (33-character command and state)",
         std::make_shared<AddDocumentImageCaptureRequest>(9, "tok", S::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE, kImage),
         requestHead(6, fixint(9), "ADDITIONAL_DOCUMENT_IMAGE_CAPTURE", "tok", "ADDITIONAL_DOCUMENT_IMAGE_CAPTURE") +
             kv("data", map(1) + kv("document_image", bin(kImage))),
         head(9, "ADDITIONAL_DOCUMENT_IMAGE_CAPTURE", "tok", "ADDITIONAL_DOCUMENT_IMAGE_CAPTURE") +
             ",data:{document_image:" + kImageText + "}}"});
    // The id 200 is beyond the positive fixint range of 0 to 127, so it takes the uint8 form 0xcc
    // 0xc8. The image id 40000 is beyond 255 and takes the uint16 form 0xcd with 0x9c40. The
    // standard view shows both as plain integers.
    rows.push_back(
        {"DocumentImageConfirmationRequest (id 200, image id 40000)",
         std::make_shared<DocumentImageConfirmationRequest>(200, "tok", S::DOCUMENT_IMAGE_CONFIRMATION, 40000, true),
         requestHead(6, raw({0xcc, 0xc8}), "DOCUMENT_IMAGE_CONFIRMATION", "tok", "DOCUMENT_IMAGE_CONFIRMATION") +
             kv("data", map(2) + kv("image_id", raw({0xcd, 0x9c, 0x40})) + kv("accept", boolean(true))),
         head(200, "DOCUMENT_IMAGE_CONFIRMATION", "tok", "DOCUMENT_IMAGE_CONFIRMATION") +
             ",data:{image_id:40000,accept:true}}"});
    // The payload keys come in the order scale_back, guess_orientation, image. Both tests compare
    // in wire order, so reordering the packed fields breaks both.
    rows.push_back({"SegmentationRequest",
                    std::make_shared<SegmentationRequest>(12, "tok", S::FRONT_SEGMENTATION, true, true, kImage),
                    requestHead(6, fixint(12), "SEGMENTATION", "tok", "FRONT_SEGMENTATION") +
                        kv("data", map(3) + kv("scale_back", boolean(true)) + kv("guess_orientation", boolean(true)) +
                                       kv("image", bin(kImage))),
                    head(12, "SEGMENTATION", "tok", "FRONT_SEGMENTATION") +
                        ",data:{scale_back:true,guess_orientation:true,image:" + kImageText + "}}"});
    // With non-empty corners the payload has three entries, and corners comes first as a nested
    // map of eight float32 values.
    rows.push_back(
        {"ClassificationRequest with corners",
         std::make_shared<ClassificationRequest>(13, "tok", S::FRONT_CLASSIFICATION, corners(), 5, kImage),
         requestHead(6, fixint(13), "CLASSIFICATION", "tok", "FRONT_CLASSIFICATION") +
             kv("data", map(3) + kv("corners", cornersBytes()) + kv("top", fixint(5)) + kv("image", bin(kImage))),
         head(13, "CLASSIFICATION", "tok", "FRONT_CLASSIFICATION") + ",data:{corners:" + kCornersText +
             ",top:5,image:" + kImageText + "}}"});
    // A default-constructed Corners drops the corners key entirely, and the payload shrinks from
    // three entries to two; no map of zeros is sent.
    rows.push_back(
        {"ClassificationRequest with empty corners",
         std::make_shared<ClassificationRequest>(14, "tok", S::BACK_CLASSIFICATION, std::make_shared<Corners>(), 5,
                                                 kImage),
         requestHead(6, fixint(14), "CLASSIFICATION", "tok", "BACK_CLASSIFICATION") +
             kv("data", map(2) + kv("top", fixint(5)) + kv("image", bin(kImage))),
         head(14, "CLASSIFICATION", "tok", "BACK_CLASSIFICATION") + ",data:{top:5,image:" + kImageText + "}}"});
    // An empty expiry date is still sent as an empty string, unlike empty corners, and the enum
    // values travel as their names.
    rows.push_back(
        {"ManualClassificationRequest",
         std::make_shared<ManualClassificationRequest>(15, "tok", S::FRONT_MANUAL_CLASSIFICATION, "DEU",
                                                       DocumentType::PASSPORT, "", DocumentOrientation::UP),
         requestHead(6, fixint(15), "MANUAL_CLASSIFICATION", "tok", "FRONT_MANUAL_CLASSIFICATION") +
             kv("data", map(4) + kv("document_country_code", str("DEU")) + kv("document_type", str("PASSPORT")) +
                            kv("document_expire_date", str("")) + kv("document_orientation", str("UP"))),
         head(15, "MANUAL_CLASSIFICATION", "tok", "FRONT_MANUAL_CLASSIFICATION") +
             ",data:{document_country_code:\"DEU\",document_type:\"PASSPORT\",document_expire_date:\"\","
             "document_orientation:\"UP\"}}"});
    // A false confirmation is written out, not omitted.
    rows.push_back(
        {"TrackingConfirmationRequest",
         std::make_shared<TrackingConfirmationRequest>(16, "tok", S::FRONT_TRACKING_CONFIRMATION, false),
         requestHead(6, fixint(16), "TRACKING_CONFIRMATION", "tok", "FRONT_TRACKING_CONFIRMATION") +
             kv("data", map(1) + kv("confirmed", boolean(false))),
         head(16, "TRACKING_CONFIRMATION", "tok", "FRONT_TRACKING_CONFIRMATION") + ",data:{confirmed:false}}"});
    // Empty corners leave image as the only payload entry.
    rows.push_back({"DocumentImageCaptureRequest with empty corners",
                    std::make_shared<DocumentImageCaptureRequest>(17, "tok", S::FRONT_DOCUMENT_IMAGE_CAPTURE,
                                                                  std::make_shared<Corners>(), kImage),
                    requestHead(6, fixint(17), "DOCUMENT_IMAGE_CAPTURE", "tok", "FRONT_DOCUMENT_IMAGE_CAPTURE") +
                        kv("data", map(1) + kv("image", bin(kImage))),
                    head(17, "DOCUMENT_IMAGE_CAPTURE", "tok", "FRONT_DOCUMENT_IMAGE_CAPTURE") +
                        ",data:{image:" + kImageText + "}}"});
    // Here the image comes before the corners, the reverse of the classification rows. The
    // probability is a double, so the standard reader sees f64:0.93 and not a float32.
    rows.push_back(
        {"OcrRequest",
         std::make_shared<OcrRequest>(18, "tok", S::FRONT_OCR, kImage, corners(), "de",
                                      std::vector<std::shared_ptr<ClassificationResult>>{classification}),
         requestHead(6, fixint(18), "OCR", "tok", "FRONT_OCR") +
             kv("data", map(4) + kv("image", bin(kImage)) + kv("corners", cornersBytes()) + kv("language", str("de")) +
                            kv("classifications",
                               array(1) + map(2) + kv("classification", str("ID")) + kv("probability", f64(0.93)))),
         head(18, "OCR", "tok", "FRONT_OCR") + ",data:{image:" + kImageText + ",corners:" + kCornersText +
             ",language:\"de\",classifications:[{classification:\"ID\",probability:f64:0.93}]}}"});
    rows.push_back({"OcrConfirmationRequest",
                    std::make_shared<OcrConfirmationRequest>(19, "tok", S::OCR_CONFIRMATION, true),
                    requestHead(6, fixint(19), "OCR_CONFIRMATION", "tok", "OCR_CONFIRMATION") +
                        kv("data", map(1) + kv("confirmed", boolean(true))),
                    head(19, "OCR_CONFIRMATION", "tok", "OCR_CONFIRMATION") + ",data:{confirmed:true}}"});
    // A null corners pointer is omitted in the same way as empty corners. The timestamp is spelled
    // out as the float64 marker 0xcb followed by eight raw bytes, while the next row writes the
    // same value through f64(), so the two rows must agree on its encoding.
    rows.push_back(
        {"SecurityFeatureRequest without corners",
         std::make_shared<SecurityFeatureRequest>(20, "tok", S::FRONT_SECURITY_FEATURE, kImage, nullptr, kTimestamp),
         requestHead(6, fixint(20), "SECURITY_FEATURE", "tok", "FRONT_SECURITY_FEATURE") +
             kv("data", map(2) + kv("image", bin(kImage)) +
                            kv("timestamp", raw({0xcb, 0x42, 0x78, 0xbc, 0xfe, 0x56, 0x87, 0xb8, 0x00}))),
         head(20, "SECURITY_FEATURE", "tok", "FRONT_SECURITY_FEATURE") + ",data:{image:" + kImageText +
             ",timestamp:f64:1700000000123.5}}"});
    // With corners the key order is image, corners, timestamp.
    rows.push_back(
        {"SecurityFeatureRequest with corners",
         std::make_shared<SecurityFeatureRequest>(21, "tok", S::BACK_SECURITY_FEATURE, kImage, corners(), kTimestamp),
         requestHead(6, fixint(21), "SECURITY_FEATURE", "tok", "BACK_SECURITY_FEATURE") +
             kv("data",
                map(3) + kv("image", bin(kImage)) + kv("corners", cornersBytes()) + kv("timestamp", f64(kTimestamp))),
         head(21, "SECURITY_FEATURE", "tok", "BACK_SECURITY_FEATURE") + ",data:{image:" + kImageText +
             ",corners:" + kCornersText + ",timestamp:f64:1700000000123.5}}"});
    rows.push_back(
        {"FrontalFaceImageVerificationRequest",
         std::make_shared<FrontalFaceImageVerificationRequest>(24, "tok", S::FACE_FRONTAL_IMAGE_VERIFICATION, kImage),
         requestHead(6, fixint(24), "FRONTAL_IMAGE_VERIFICATION", "tok", "FACE_FRONTAL_IMAGE_VERIFICATION") +
             kv("data", map(1) + kv("image", bin(kImage))),
         head(24, "FRONTAL_IMAGE_VERIFICATION", "tok", "FACE_FRONTAL_IMAGE_VERIFICATION") +
             ",data:{image:" + kImageText + "}}"});
    // The 32-byte state also passes the fixstr limit of 31, while the 27-byte command still fits
    // in a fixstr.
    rows.push_back(
        {"DocumentImageVerificationRequest with corners (32-character state)",
         std::make_shared<DocumentImageVerificationRequest>(25, "tok", S::FACE_DOCUMENT_IMAGE_VERIFICATION, corners(),
                                                            kImage),
         requestHead(6, fixint(25), "DOCUMENT_IMAGE_VERIFICATION", "tok", "FACE_DOCUMENT_IMAGE_VERIFICATION") +
             kv("data", map(2) + kv("corners", cornersBytes()) + kv("document_image", bin(kImage))),
         head(25, "DOCUMENT_IMAGE_VERIFICATION", "tok", "FACE_DOCUMENT_IMAGE_VERIFICATION") +
             ",data:{corners:" + kCornersText + ",document_image:" + kImageText + "}}"});
    rows.push_back(
        {"DocumentImageVerificationRequest with empty corners",
         std::make_shared<DocumentImageVerificationRequest>(26, "tok", S::FACE_DOCUMENT_IMAGE_VERIFICATION,
                                                            std::make_shared<Corners>(), kImage),
         requestHead(6, fixint(26), "DOCUMENT_IMAGE_VERIFICATION", "tok", "FACE_DOCUMENT_IMAGE_VERIFICATION") +
             kv("data", map(1) + kv("document_image", bin(kImage))),
         head(26, "DOCUMENT_IMAGE_VERIFICATION", "tok", "FACE_DOCUMENT_IMAGE_VERIFICATION") +
             ",data:{document_image:" + kImageText + "}}"});
    rows.push_back(
        {"LookLeftFaceImageVerificationRequest",
         std::make_shared<LookLeftFaceImageVerificationRequest>(28, "tok", S::FACE_LOOKLEFT_IMAGE_VERIFICATION, kImage),
         requestHead(6, fixint(28), "LOOKLEFT_IMAGE_VERIFICATION", "tok", "FACE_LOOKLEFT_IMAGE_VERIFICATION") +
             kv("data", map(1) + kv("image", bin(kImage))),
         head(28, "LOOKLEFT_IMAGE_VERIFICATION", "tok", "FACE_LOOKLEFT_IMAGE_VERIFICATION") +
             ",data:{image:" + kImageText + "}}"});
    rows.push_back(
        {"LookRightFaceImageVerificationRequest",
         std::make_shared<LookRightFaceImageVerificationRequest>(29, "tok", S::FACE_LOOKRIGHT_IMAGE_VERIFICATION,
                                                                 kImage),
         requestHead(6, fixint(29), "LOOKRIGHT_IMAGE_VERIFICATION", "tok", "FACE_LOOKRIGHT_IMAGE_VERIFICATION") +
             kv("data", map(1) + kv("image", bin(kImage))),
         head(29, "LOOKRIGHT_IMAGE_VERIFICATION", "tok", "FACE_LOOKRIGHT_IMAGE_VERIFICATION") +
             ",data:{image:" + kImageText + "}}"});
    // face_map is sent as a text string, not as binary. Empty images are not dropped: each one
    // goes out as a zero-length bin8, 0xc4 0x00, which the standard reader shows as bin().
    rows.push_back({"FaceTecLivenessRequest with empty images",
                    std::make_shared<FaceTecLivenessRequest>(31, "tok", S::FACETEC_LIVENESS, faceTec),
                    requestHead(6, fixint(31), "FACETEC_LIVENESS", "tok", "FACETEC_LIVENESS") +
                        kv("data", map(7) + kv("face_map", str("QUJD")) + kv("image1", bin({9})) +
                                       kv("image2", raw({0xc4, 0x00})) + kv("image3", raw({0xc4, 0x00})) +
                                       kv("image4", raw({0xc4, 0x00})) + kv("image5", raw({0xc4, 0x00})) +
                                       kv("image6", raw({0xc4, 0x00}))),
                    head(31, "FACETEC_LIVENESS", "tok", "FACETEC_LIVENESS") +
                        ",data:{face_map:\"QUJD\",image1:bin(09),image2:bin(),image3:bin(),image4:bin(),image5:bin(),"
                        "image6:bin()}}"});
    // Shares command and state with DocumentImageVerificationRequest but takes the image before
    // the corners and sends document_image first, so the two types do not produce the same bytes.
    rows.push_back(
        {"FaceDocumentImageVerificationRequest",
         std::make_shared<FaceDocumentImageVerificationRequest>(32, "tok", S::FACE_DOCUMENT_IMAGE_VERIFICATION, kImage,
                                                                corners()),
         requestHead(6, fixint(32), "DOCUMENT_IMAGE_VERIFICATION", "tok", "FACE_DOCUMENT_IMAGE_VERIFICATION") +
             kv("data", map(2) + kv("document_image", bin(kImage)) + kv("corners", cornersBytes())),
         head(32, "DOCUMENT_IMAGE_VERIFICATION", "tok", "FACE_DOCUMENT_IMAGE_VERIFICATION") +
             ",data:{document_image:" + kImageText + ",corners:" + kCornersText + "}}"});
    return rows;
}

// The row name is streamed so a failure points to its case. EXPECT keeps going, so every
// mismatched row shows in one run.
TEST(RequestCatalogueTest, EveryRequestPacksToItsExactBytes) {
    for (const Row& row : catalogue()) {
        EXPECT_EQ(row.request->packedBytes(), row.golden) << row.name;
    }
}

// Checks the golden rows independently. A wrong header from a wire helper could sit on both sides
// of the first test and still pass, but msgpack-c would then decode a different view or report the
// frame unreadable.
TEST(RequestCatalogueTest, AStandardReaderSeesTheSameValues) {
    for (const Row& row : catalogue()) {
        EXPECT_EQ(describeFrame(row.request->packedBytes()), row.standardView) << row.name;
    }
}

TEST(RequestCatalogueTest, LongCommandsAndStatesTakeTheOneByteLengthForm) {
    // The empty token and empty image leave the command and state as the only long texts. The
    // state FACE_LOOKRIGHT_IMAGE_VERIFICATION is 33 bytes.
    const Bytes bytes = LookRightFaceImageVerificationRequest(1, "", S::FACE_LOOKRIGHT_IMAGE_VERIFICATION, {}).packed();
    // The expected bytes are the str8 marker 0xd9, the length 33 and the text. std::end of a
    // string literal points past its terminating zero, hence the minus one.
    const Bytes state = raw({0xd9, 33}) + Bytes(std::begin("FACE_LOOKRIGHT_IMAGE_VERIFICATION"),
                                                std::end("FACE_LOOKRIGHT_IMAGE_VERIFICATION") - 1);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), state.begin(), state.end()), bytes.end());
    // At 31 bytes, SHOW_FRONT_SECURITY_INSTRUCTION is the longest text a fixstr can hold, so its
    // header is the single byte 0xa0 | 31 = 0xbf.
    const Bytes shortForm = ShowInstructionRequest(1, "", S::SHOW_FRONT_SECURITY_INSTRUCTION).packed();
    const Bytes thirtyOne = raw({0xbf}) + Bytes(std::begin("SHOW_FRONT_SECURITY_INSTRUCTION"),
                                                std::end("SHOW_FRONT_SECURITY_INSTRUCTION") - 1);
    EXPECT_NE(std::search(shortForm.begin(), shortForm.end(), thirtyOne.begin(), thirtyOne.end()), shortForm.end());
}

TEST(RequestCatalogueTest, ALargeImageTakesTheFourByteBinaryForm) {
    // 102400 bytes is above the 65535 that a bin16 length can express, so the image must take
    // bin32.
    const Bytes image(100 * 1024, 0xab);
    const Bytes bytes = SegmentationRequest(1, "", S::FRONT_SEGMENTATION, true, true, image).packed();
    // Only the start of the view is compared. A failure would begin with "unreadable" or "trailing
    // bytes", so this start shows the standard reader parsed the whole frame.
    EXPECT_EQ(describeFrame(bytes).substr(0, 10), "{id:1,comm");
    // The bin32 marker 0xc6 is followed by 102400 = 0x00019000 in four big-endian bytes. Searching
    // for it right after the image key ties the header to that field.
    const Bytes imageHead = str("image") + raw({0xc6, 0x00, 0x01, 0x90, 0x00});
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), imageHead.begin(), imageHead.end()), bytes.end());
}

}  // namespace
}  // namespace kavri
