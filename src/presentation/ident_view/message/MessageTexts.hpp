#pragma once

#include <string>

namespace kavri {

/// The texts of server messages: a server key is looked up as it is, and shows itself when the
/// table has no text for it.
struct MessageTexts {
    static std::string text(const std::string& serverKey);
    /// The text with white space and line breaks removed at both ends.
    static std::string trimmed(const std::string& text);
    /// A breadcrumb for the crash report (when external logging is on).
    static void breadcrumb(const std::string& category, const std::string& message);
};

}  // namespace kavri
