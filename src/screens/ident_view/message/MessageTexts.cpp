/*
 * Routes server text keys to the shared text service unchanged and records breadcrumbs in the
 * external log at info level.
 */
#include "screens/ident_view/message/MessageTexts.hpp"

#include "basics/ExtLog.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

std::string MessageTexts::text(const std::string& serverKey) {
    return KavriTextService::shared().text(serverKey);
}

void MessageTexts::breadcrumb(const std::string& category, const std::string& message) {
    ExtLog::remember(category, message, ExternalLogLevel::info);
}

}  // namespace kavri
