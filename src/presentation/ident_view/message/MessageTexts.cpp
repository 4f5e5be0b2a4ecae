/*
 * Thin helpers for server messages: looking up a key's text through KavriTextService, trimming
 * ASCII blanks at both ends, and recording an info-level breadcrumb through ExtLog.
 */
#include "presentation/ident_view/message/MessageTexts.hpp"

#include "basics/ExtLog.hpp"
#include "presentation/KavriTextService.hpp"

namespace kavri {

std::string MessageTexts::text(const std::string& serverKey) {
    return KavriTextService::shared().text(serverKey);
}

std::string MessageTexts::trimmed(const std::string& text) {
    constexpr const char* kBlanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(kBlanks);
    // An empty or all-blank text gives an empty string.
    if (first == std::string::npos) return {};
    // The length runs from the first to the last non-blank character inclusive; for example, "  ab
    // " gives first 2, last 3, so length 2 and the result "ab".
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

void MessageTexts::breadcrumb(const std::string& category, const std::string& message) {
    ExtLog::remember(category, message, ExternalLogLevel::info);
}

}  // namespace kavri
