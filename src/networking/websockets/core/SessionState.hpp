#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "networking/websockets/core/MessagePackValue.hpp"

namespace kavri {

/// The step the session is in: a request carries the state it was sent in, a reply the state the
/// session moves to next.
/// Travels as its raw value, the case name; the declaration order is fixed and is not
/// alphabetical.
enum class SessionState {
    NONE,
    START,
    FACETEC_LIVENESS,
    SHOW_FACETEC_INSTRUCTION,
    FRONT_SEGMENTATION,
    FRONT_CLASSIFICATION,
    FRONT_MANUAL_CLASSIFICATION,
    FRONT_SUB_CLASSIFICATION,
    FRONT_TRACKING_CONFIRMATION,
    FRONT_DOCUMENT_IMAGE_CAPTURE,
    FRONT_OCR,
    BACK_SEGMENTATION,
    BACK_CLASSIFICATION,
    BACK_TRACKING_CONFIRMATION,
    BACK_SUB_CLASSIFICATION,
    BACK_OCR,
    OCR_CONFIRMATION,
    BACK_DOCUMENT_IMAGE_CAPTURE,
    FACE_FRONTAL_IMAGE_VERIFICATION,
    FACE_DOCUMENT_IMAGE_VERIFICATION,
    FACE_COMPARISON,
    FACE_LOOKLEFT_IMAGE_VERIFICATION,
    FACE_LOOKRIGHT_IMAGE_VERIFICATION,
    FACE_LIVENESS,
    SHOW_FRONT_OCR_INSTRUCTION,
    SHOW_BACK_OCR_INSTRUCTION,
    SHOW_FRONT_SECURITY_INSTRUCTION,
    SHOW_FACE_COMPARISON_INSTRUCTION,
    SHOW_LIVENESS_INSTRUCTION,
    FRONT_SECURITY_FEATURE,
    BACK_SECURITY_FEATURE,
    PROCESSING_DATA,
    FINISHED,
    PROCESS_FAILED,
    START_DOCUMENT_COMPONENT,
    SHOW_DOCUMENT_INSTRUCTION,
    SHOW_DOCUMENT_DATA_INPUT,
    SUBMIT_DOCUMENT_DATA_INPUT,
    ADDITIONAL_DOCUMENT_IMAGE_CAPTURE,
    DOCUMENT_IMAGE_CONFIRMATION,
    FINISH_DOCUMENT_COMPONENT,
};

/// Every case in declaration order.
extern const std::array<SessionState, 41> allSessionStateCases;

/// The case name.
std::string_view rawValue(SessionState value);
/// The case whose raw value equals `rawValue` exactly (case-sensitive, whole string), or none.
std::optional<SessionState> sessionStateFromRawValue(std::string_view rawValue);

/// Reads the entry under `key`: a string that names a case gives that case, any other string
/// gives `NONE`; a missing key, nil or a value that is not a string leaves `target` unchanged.
void map(SessionState& target, const MessagePackMap& from, std::string_view key);

}  // namespace kavri
