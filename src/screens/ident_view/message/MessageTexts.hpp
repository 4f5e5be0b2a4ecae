#pragma once

#include <string>

namespace kavri {

/// The texts of server messages: a server key is looked up as it is, and shows itself when the
/// table has no text for it.
struct MessageTexts {
    static std::string text(const std::string& serverKey);
    /// A breadcrumb for the crash report (when external logging is on).
    static void breadcrumb(const std::string& category, const std::string& message);
};

}  // namespace kavri
