#include "networking/websockets/core/Command.hpp"

namespace kavri {

namespace {

constexpr std::array<std::string_view, 32> kRawValues = {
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
};

}  // namespace

const std::array<Command, 32> allCommandCases = [] {
    std::array<Command, 32> cases{};
    for (size_t i = 0; i < cases.size(); ++i) cases[i] = static_cast<Command>(i);
    return cases;
}();

std::string_view rawValue(Command value) {
    const auto index = static_cast<size_t>(value);
    return index < kRawValues.size() ? kRawValues[index] : std::string_view{};
}

std::optional<Command> commandFromRawValue(std::string_view rawValue) {
    for (size_t i = 0; i < kRawValues.size(); ++i) {
        if (kRawValues[i] == rawValue) return static_cast<Command>(i);
    }
    return std::nullopt;
}

void map(Command& target, const MessagePackMap& from, std::string_view key) {
    const MessagePackValue* value = from.find(key);
    if (!value) return;
    const std::string* text = value->asString();
    if (!text) return;
    target = commandFromRawValue(*text).value_or(Command::NONE);
}

}  // namespace kavri
