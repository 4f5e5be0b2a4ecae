/*
 * Checks checkRequests against one recorded run and the expected requests of the
 * whole-identification scenario file. The helpers build requests in the shapes compareRequest
 * inspects. requestsOfTheRunThatGaveUp and hostLinesOfTheRunThatGaveUp give one matching pair of
 * sent requests and host lines, with a single give-up in BACK_OCR. giveUpTwice and each failure
 * case change copies of that pair. The first test accepts one and two give-ups; the second shows
 * that every other change yields a fault, and that the run without a give-up passes and reports
 * none.
 */
#include "RequestCheck.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kavri::test {
namespace {

using nlohmann::json;

// compareRequest accepts an image only as an object with a "jpeg" member and compares only its
// width and height, so the byte count here is never checked.
json jpeg(int width, int height) {
    return {{"bytes", 24000}, {"jpeg", {{"width", width}, {"height", height}}}};
}

// Only the presence of the "corners" key counts in the key sets, not these coordinates.
json corners() {
    return {{"x1", 0}, {"y1", 0}, {"x2", 600}, {"y2", 0}, {"x3", 600}, {"y3", 340}, {"x4", 0}, {"y4", 340}};
}

// The data defaults to an empty object, so a request built without data has an empty key set.
json request(const std::string& command, const std::string& state, json data = json::object()) {
    return {{"command", command}, {"state", state}, {"data", std::move(data)}};
}

json segmentation(const std::string& state) {
    return request("SEGMENTATION", state,
                   {{"guess_orientation", true}, {"image", jpeg(352, 625)}, {"scale_back", true}});
}

json classification(const std::string& state) {
    return request("CLASSIFICATION", state, {{"corners", corners()}, {"image", jpeg(540, 960)}, {"top", 5}});
}

// With confirmed false and a reading state, this is the shape isReadingGiveUp recognises as a
// give-up.
json trackingConfirmation(const std::string& state, bool confirmed) {
    return request("TRACKING_CONFIRMATION", state, {{"confirmed", confirmed}});
}

// The state of this OCR request is the state a give-up before it must carry.
json reading(const std::string& state) {
    return request("OCR", state,
                   {{"classifications", json::array({{{"classification", "D_ID_2010"}, {"probability", 0.97}}})},
                    {"corners", corners()},
                    {"image", jpeg(610, 335)},
                    {"language", "de"}});
}

// What the uncompressed whole identification sent on a loaded two-core machine: the tracker found
// the back only after the reading step's 5 s, so the step gave up once (a negative tracking
// confirmation in BACK_OCR), the server sent the session back into BACK_OCR, and the step's
// picture followed.
std::vector<json> requestsOfTheRunThatGaveUp() {
    std::vector<json> sent{request("START", "START"), segmentation("FRONT_SEGMENTATION"),
                           classification("FRONT_CLASSIFICATION"),
                           trackingConfirmation("FRONT_TRACKING_CONFIRMATION", true), reading("FRONT_OCR")};
    // Three segmentation frames in the same command and state match a single expectation only if
    // that expectation has "repeats"; otherwise the second would be reported.
    for (int i = 0; i < 3; ++i) sent.push_back(segmentation("BACK_SEGMENTATION"));
    sent.push_back(classification("BACK_CLASSIFICATION"));
    sent.push_back(trackingConfirmation("BACK_TRACKING_CONFIRMATION", true));
    // The give-up sits directly before the picture, so takeGiveUps counts 1 and then finds
    // OCR@BACK_OCR next, as it requires.
    sent.push_back(trackingConfirmation("BACK_OCR", false));
    sent.push_back(reading("BACK_OCR"));
    sent.push_back(request("OCR_CONFIRMATION", "OCR_CONFIRMATION", {{"confirmed", true}}));
    sent.push_back(request("SHOW_INSTRUCTION", "SHOW_FRONT_SECURITY_INSTRUCTION"));
    sent.push_back(request("SECURITY_FEATURE", "FRONT_SECURITY_FEATURE",
                           {{"corners", corners()}, {"image", jpeg(540, 960)}, {"timestamp", 1797438107337.0}}));
    sent.push_back(request("SHOW_INSTRUCTION", "SHOW_FACE_COMPARISON_INSTRUCTION"));
    sent.push_back(
        request("FRONTAL_IMAGE_VERIFICATION", "FACE_FRONTAL_IMAGE_VERIFICATION", {{"image", jpeg(540, 960)}}));
    sent.push_back(request("DOCUMENT_IMAGE_VERIFICATION", "FACE_DOCUMENT_IMAGE_VERIFICATION",
                           {{"corners", corners()}, {"document_image", jpeg(540, 960)}}));
    sent.push_back(request("COMPARISON", "FACE_COMPARISON"));
    sent.push_back(request("SHOW_INSTRUCTION", "SHOW_LIVENESS_INSTRUCTION"));
    sent.push_back(
        request("LOOKLEFT_IMAGE_VERIFICATION", "FACE_LOOKLEFT_IMAGE_VERIFICATION", {{"image", jpeg(540, 960)}}));
    sent.push_back(
        request("LOOKRIGHT_IMAGE_VERIFICATION", "FACE_LOOKRIGHT_IMAGE_VERIFICATION", {{"image", jpeg(540, 960)}}));
    sent.push_back(request("LIVE_DETECTION", "FACE_LIVENESS"));
    sent.push_back(request("SHOW_INSTRUCTION", "SHOW_FACETEC_INSTRUCTION"));
    json facetec{{"face_map", "S1ZGUwEAD2Jz"}};
    for (int i = 1; i <= 6; ++i) facetec["image" + std::to_string(i)] = jpeg(360, 480);
    sent.push_back(request("FACETEC_LIVENESS", "FACETEC_LIVENESS", facetec));
    sent.push_back(request("FINISH", "PROCESSING_DATA"));
    return sent;
}

// The same run's host lines through both reading steps: the front read at once; at the back the
// reading service stopped without a verdict and without a tracked frame before it, and ran again.
std::vector<std::string> hostLinesOfTheRunThatGaveUp() {
    // Traced through readingStopsWithoutVerdict for BACK_OCR: the FRONT_OCR lines are skipped; in
    // BACK_OCR the first RUNNING is followed by STOPPED, which counts 1; the second RUNNING ends
    // in SUCCESS first, so its STOPPED does not count. The total is 1, exactly enough for one
    // give-up.
    return {"session FRONT_TRACKING_CONFIRMATION",
            "service TrackingConfirmationService STARTED",
            "session FRONT_OCR",
            "service OCRService STARTED",
            "service OCRService RUNNING",
            "presenter FRONT_OCR RUNNING",
            "tracked corners inside the card's hole on the front reading screen",
            "service OCRService SUCCESS",
            "service OCRService RESPONSE_RECEIVED",
            "service OCRService STOPPED",
            "session BACK_SEGMENTATION",
            "presenter FRONT_OCR SUCCESS",
            "presenter BACK_SEGMENTATION RUNNING",
            "user turns the card to its back",
            "session BACK_CLASSIFICATION",
            "session BACK_TRACKING_CONFIRMATION",
            "session BACK_OCR",
            "service OCRService STARTED",
            "service OCRService RUNNING",
            "presenter BACK_OCR RUNNING",
            "service OCRService STOPPED",
            "service OCRService STARTED",
            "service OCRService RUNNING",
            "presenter BACK_OCR RUNNING",
            "tracked corners inside the card's hole on the back reading screen",
            "service OCRService SUCCESS",
            "service OCRService RESPONSE_RECEIVED",
            "service OCRService STOPPED",
            "session OCR_CONFIRMATION",
            "presenter BACK_OCR SUCCESS",
            "presenter OCR_CONFIRMATION STARTED"};
}

// Parsing without exceptions yields a discarded value for a missing file, which is why the test
// asserts is_array.
json expectedRequestsOfTheWholeIdentification() {
    std::ifstream file(std::string(KAVRI_SCENARIO_DIR) + "/full_identification.json");
    return json::parse(file, nullptr, false)["host"]["expect"]["requests"];
}

// Puts each fault on its own indented line of the failure message.
std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const auto& text : texts) all += "\n  " + text;
    return all;
}

// The same run had the tracker missed the step's time twice: two give-ups in a row, each with its
// stop of the reading service in the host's lines, then the picture. Seen on two cores shared
// with the other shard and the stage's other tests.
void giveUpTwice(std::vector<json>& sent, std::vector<std::string>& lines) {
    // The copy goes in front of the existing give-up, so the two are adjacent and takeGiveUps
    // counts 2.
    const auto giveUp = std::find(sent.begin(), sent.end(), trackingConfirmation("BACK_OCR", false));
    sent.insert(giveUp, trackingConfirmation("BACK_OCR", false));
    // This iterator points at the first STOPPED after the first BACK_OCR RUNNING. Inserting after
    // it adds a second run that also stops without a verdict, raising the stop count for BACK_OCR
    // from 1 to 2.
    const auto running = std::find(lines.begin(), lines.end(), "presenter BACK_OCR RUNNING") + 1;
    lines.insert(running + 1, {"service OCRService STARTED", "service OCRService RUNNING", "presenter BACK_OCR RUNNING",
                               "service OCRService STOPPED"});
}

TEST(ScenarioRequestCheck, AReadingStepThatGaveUpAndThenSentItsPicturePasses) {
    const json expected = expectedRequestsOfTheWholeIdentification();
    ASSERT_TRUE(expected.is_array());
    for (int giveUps : {1, 2}) {
        SCOPED_TRACE(std::to_string(giveUps) + " give-ups");
        std::vector<json> sent = requestsOfTheRunThatGaveUp();
        std::vector<std::string> lines = hostLinesOfTheRunThatGaveUp();
        if (giveUps == 2) giveUpTwice(sent, lines);
        // The same expectations must pass both variants; only the number of give-ups differs.
        const RequestCheck check = checkRequests(expected, sent, lines);
        EXPECT_TRUE(check.faults.empty()) << joined(check.faults);
        // giveUps holds the reading state once per give-up, so two give-ups give two BACK_OCR
        // entries.
        EXPECT_EQ(check.giveUps, std::vector<std::string>(static_cast<size_t>(giveUps), "BACK_OCR"));
    }
}

// The give-up is accepted only as the reading step makes it; every other extra or changed
// request still fails the run.
TEST(ScenarioRequestCheck, AnythingElseBesideTheExpectedRequestsFails) {
    using Requests = std::vector<json>;
    using Lines = std::vector<std::string>;
    // Index of the first negative BACK_OCR confirmation in the recorded run.
    const auto giveUpAt = [](const Requests& sent) {
        return static_cast<size_t>(std::find(sent.begin(), sent.end(), trackingConfirmation("BACK_OCR", false)) -
                                   sent.begin());
    };
    struct Case {
        std::string name;
        std::function<void(Requests&, Lines&)> change;
    };
    const std::vector<Case> cases{
        {"a give-up after the step's picture and a second picture",
         [&](Requests& sent, Lines&) {
             // Two places past the give-up is just after the picture. The next expectation there
             // is not an OCR, so isReadingGiveUp rejects it and the confirmation is compared as a
             // plain request and mismatches.
             sent.insert(sent.begin() + static_cast<std::ptrdiff_t>(giveUpAt(sent)) + 2,
                         {trackingConfirmation("BACK_OCR", false), reading("BACK_OCR")});
         }},
        {"a positive tracking confirmation in the reading state",
         [&](Requests& sent, Lines&) { sent[giveUpAt(sent)] = trackingConfirmation("BACK_OCR", true); }},
        {"a give-up in another state than the step's",
         [&](Requests& sent, Lines&) { sent[giveUpAt(sent)] = trackingConfirmation("FRONT_OCR", false); }},
        {"a give-up without the step's pictures after it",
         [&](Requests& sent, Lines&) { sent.erase(sent.begin() + static_cast<std::ptrdiff_t>(giveUpAt(sent)) + 1); }},
        {"two give-ups in a row while the host saw the reading service stop once",
         [&](Requests& sent, Lines&) {
             // Two give-ups in a row but only one counted stop: stopsLeft is below the count, so
             // takeGiveUps takes none and the first confirmation is compared against the OCR
             // expectation.
             sent.insert(sent.begin() + static_cast<std::ptrdiff_t>(giveUpAt(sent)),
                         trackingConfirmation("BACK_OCR", false));
         }},
        {"two give-ups in a row, the second in another state",
         [&](Requests& sent, Lines& lines) {
             giveUpTwice(sent, lines);
             // After giveUpTwice the second give-up is at the index plus one. Counting stops at
             // the first one, and the request after it is not OCR@BACK_OCR, so no give-up is
             // taken.
             sent[giveUpAt(sent) + 1] = trackingConfirmation("FRONT_OCR", false);
         }},
        {"a give-up while the host saw the reading service end with a verdict",
         [&](Requests&, Lines& lines) {
             // A FAILURE before the STOPPED clears the running flag, so the stop no longer counts
             // and none is left for the give-up.
             const auto stop = std::find(lines.begin(), lines.end(), "presenter BACK_OCR RUNNING") + 1;
             lines.insert(stop, "service OCRService FAILURE");
         }},
        {"a give-up while the host never saw the reading service stop",
         [&](Requests&, Lines& lines) {
             const auto stop = std::find(lines.begin(), lines.end(), "presenter BACK_OCR RUNNING") + 1;
             // Erases the STOPPED that follows the first BACK_OCR RUNNING, again leaving zero
             // stops without a verdict.
             lines.erase(stop);
         }},
        {"a give-up in a step that is no reading step",
         [&](Requests& sent, Lines&) {
             const auto instruction =
                 std::find(sent.begin(), sent.end(), request("SHOW_INSTRUCTION", "SHOW_FRONT_SECURITY_INSTRUCTION"));
             // The expectation at this point is a SHOW_INSTRUCTION, not an OCR, so this
             // confirmation can never count as a give-up.
             sent.insert(instruction, trackingConfirmation("OCR_CONFIRMATION", false));
         }},
        {"another extra request in the reading step",
         [&](Requests& sent, Lines&) { sent[giveUpAt(sent)] = segmentation("BACK_OCR"); }},
    };
    const json expected = expectedRequestsOfTheWholeIdentification();
    // Each case starts from fresh copies of the recorded run, so no change carries into the next
    // case.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        Requests sent = requestsOfTheRunThatGaveUp();
        Lines lines = hostLinesOfTheRunThatGaveUp();
        each.change(sent, lines);
        EXPECT_FALSE(checkRequests(expected, sent, lines).faults.empty());
    }
    // Without a give-up, the run passes and reports none.
    Requests straight = requestsOfTheRunThatGaveUp();
    // With the give-up removed, takeGiveUps counts zero every time and never consults the host
    // lines.
    straight.erase(straight.begin() + static_cast<std::ptrdiff_t>(giveUpAt(straight)));
    const RequestCheck check = checkRequests(expected, straight, hostLinesOfTheRunThatGaveUp());
    EXPECT_TRUE(check.faults.empty()) << joined(check.faults);
    EXPECT_TRUE(check.giveUps.empty());
}

}  // namespace
}  // namespace kavri::test
