/*
 * Maps each Command case to its wire name and back through one name table, and reads a command
 * from a decoded map.
 */
#include "networking/websockets/core/Command.hpp"

#include "networking/websockets/core/CaseNames.hpp"

namespace kavri {

namespace {

// Entry i is the name of the case with value i, so this list must follow the enum's declaration
// order exactly and hold all 32 cases; a reordered entry would send and accept wrong names.
constexpr CaseNames<Command, 32> kNames{{
    "START",
    "FACETEC_LIVENESS",
    "SEGMENTATION",
    "CLASSIFICATION",
    "DOCUMENT_IMAGE_CAPTURE",
    "OCR",
    "OCR_CONFIRMATION",
    "TRACKING_CONFIRMATION",
    "COMPARISON",
    "DOCUMENT_IMAGE_VERIFICATION",
    "FRONTAL_IMAGE_VERIFICATION",
    "LOOKLEFT_IMAGE_VERIFICATION",
    "LOOKRIGHT_IMAGE_VERIFICATION",
    "LIVE_DETECTION",
    "SECURITY_FEATURE",
    "FINISH",
    "IGNORE",
    "SHOW_INSTRUCTION",
    "SHOW_SECURITY_FEATURE_INSTRUCTION",
    "RECONNECT",
    "MANUAL_CLASSIFICATION",
    "START_COMPONENT",
    "ABORT",
    "NONE",
    "START_DOCUMENT_COMPONENT",
    "SHOW_DOCUMENT_INSTRUCTION",
    "SHOW_DOCUMENT_DATA_INPUT",
    "SUBMIT_DOCUMENT_DATA_INPUT",
    "ADDITIONAL_DOCUMENT_IMAGE_CAPTURE",
    "DOCUMENT_IMAGE_CONFIRMATION",
    "FINISH_DOCUMENT_COMPONENT",
    "USER_FEEDBACK",
}};

}  // namespace

// Filled from indices 0 to 31, so it lists the cases in declaration order.
const std::array<Command, 32> allCommandCases = kNames.allCases();

std::string_view rawValue(Command value) {
    return kNames.rawValue(value);
}

// Linear search over the 32 names, comparing whole strings.
std::optional<Command> commandFromRawValue(std::string_view rawValue) {
    return kNames.fromRawValue(rawValue);
}

void map(Command& target, const MessagePackMap& from, std::string_view key) {
    kNames.map(target, from, key, Command::NONE);
}

}  // namespace kavri
