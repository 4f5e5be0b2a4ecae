/*
 * Ties each SessionState case to its wire name through one CaseNames table and exposes that
 * table's lookups and map reader for the enum.
 */
#include "networking/websockets/core/SessionState.hpp"

#include "networking/websockets/core/CaseNames.hpp"

namespace kavri {

namespace {

// One name per case, in the enum's declaration order; a new case needs its name at the same
// position here, and the count 41 raised here, in the header's array declaration and in
// `allSessionStateCases`.
constexpr CaseNames<SessionState, 41> kSessionStateNames{{
    "NONE",
    "START",
    "FACETEC_LIVENESS",
    "SHOW_FACETEC_INSTRUCTION",
    "FRONT_SEGMENTATION",
    "FRONT_CLASSIFICATION",
    "FRONT_MANUAL_CLASSIFICATION",
    "FRONT_SUB_CLASSIFICATION",
    "FRONT_TRACKING_CONFIRMATION",
    "FRONT_DOCUMENT_IMAGE_CAPTURE",
    "FRONT_OCR",
    "BACK_SEGMENTATION",
    "BACK_CLASSIFICATION",
    "BACK_TRACKING_CONFIRMATION",
    "BACK_SUB_CLASSIFICATION",
    "BACK_OCR",
    "OCR_CONFIRMATION",
    "BACK_DOCUMENT_IMAGE_CAPTURE",
    "FACE_FRONTAL_IMAGE_VERIFICATION",
    "FACE_DOCUMENT_IMAGE_VERIFICATION",
    "FACE_COMPARISON",
    "FACE_LOOKLEFT_IMAGE_VERIFICATION",
    "FACE_LOOKRIGHT_IMAGE_VERIFICATION",
    "FACE_LIVENESS",
    "SHOW_FRONT_OCR_INSTRUCTION",
    "SHOW_BACK_OCR_INSTRUCTION",
    "SHOW_FRONT_SECURITY_INSTRUCTION",
    "SHOW_FACE_COMPARISON_INSTRUCTION",
    "SHOW_LIVENESS_INSTRUCTION",
    "FRONT_SECURITY_FEATURE",
    "BACK_SECURITY_FEATURE",
    "PROCESSING_DATA",
    "FINISHED",
    "PROCESS_FAILED",
    "START_DOCUMENT_COMPONENT",
    "SHOW_DOCUMENT_INSTRUCTION",
    "SHOW_DOCUMENT_DATA_INPUT",
    "SUBMIT_DOCUMENT_DATA_INPUT",
    "ADDITIONAL_DOCUMENT_IMAGE_CAPTURE",
    "DOCUMENT_IMAGE_CONFIRMATION",
    "FINISH_DOCUMENT_COMPONENT",
}};

}  // namespace

// Its order is the table's, which is the enum's declaration order.
const std::array<SessionState, 41> allSessionStateCases = kSessionStateNames.allCases();

std::string_view rawValue(SessionState value) {
    return kSessionStateNames.rawValue(value);
}

std::optional<SessionState> sessionStateFromRawValue(std::string_view rawValue) {
    return kSessionStateNames.fromRawValue(rawValue);
}

void map(SessionState& target, const MessagePackMap& from, std::string_view key) {
    // NONE is passed as the case given for strings the table does not know.
    kSessionStateNames.map(target, from, key, SessionState::NONE);
}

}  // namespace kavri
