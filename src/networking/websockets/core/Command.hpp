#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "networking/websockets/core/MessagePackValue.hpp"

namespace kavri {

/// What a message is about: the operation a request asks for or a reply answers.
/// Travels as its raw value, the case name; the declaration order is fixed and is not
/// alphabetical.
enum class Command {
    START,
    FACETEC_LIVENESS,
    SEGMENTATION,
    CLASSIFICATION,
    DOCUMENT_IMAGE_CAPTURE,
    OCR,
    OCR_CONFIRMATION,
    TRACKING_CONFIRMATION,
    COMPARISON,
    DOCUMENT_IMAGE_VERIFICATION,
    FRONTAL_IMAGE_VERIFICATION,
    LOOKLEFT_IMAGE_VERIFICATION,
    LOOKRIGHT_IMAGE_VERIFICATION,
    LIVE_DETECTION,
    SECURITY_FEATURE,
    FINISH,
    IGNORE,
    SHOW_INSTRUCTION,
    SHOW_SECURITY_FEATURE_INSTRUCTION,
    RECONNECT,
    MANUAL_CLASSIFICATION,
    START_COMPONENT,
    ABORT,
    NONE,
    START_DOCUMENT_COMPONENT,
    SHOW_DOCUMENT_INSTRUCTION,
    SHOW_DOCUMENT_DATA_INPUT,
    SUBMIT_DOCUMENT_DATA_INPUT,
    ADDITIONAL_DOCUMENT_IMAGE_CAPTURE,
    DOCUMENT_IMAGE_CONFIRMATION,
    FINISH_DOCUMENT_COMPONENT,
    USER_FEEDBACK,
};

/// Every case in declaration order.
extern const std::array<Command, 32> allCommandCases;

/// The case name.
std::string_view rawValue(Command value);
/// The case whose raw value equals `rawValue` exactly (case-sensitive, whole string), or none.
std::optional<Command> commandFromRawValue(std::string_view rawValue);

/// Reads the entry under `key`: a string that names a case gives that case, any other string
/// gives `NONE`; a missing key, nil or a value that is not a string leaves `target` unchanged.
void map(Command& target, const MessagePackMap& from, std::string_view key);

}  // namespace kavri
