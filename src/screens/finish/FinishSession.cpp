/*
 * Supplies the end-of-session hooks. The default pair looks up the shared orchestrator on each
 * call, not once at construction. The redirect helper opens the configured link only when every
 * check passes.
 */
#include "screens/finish/FinishSession.hpp"

#include "kavri/KavriSDK.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/ui/Application.hpp"
#include "services/KavriIdentOrchestrator.hpp"

namespace kavri {

FinishSession FinishSession::ofOrchestrator() {
    return {.token = [] { return KavriIdentOrchestrator::shared().token(); },
            .finalizeFinish = [](bool result) { KavriIdentOrchestrator::shared().finalizeFinish(result); }};
}

void FinishSession::openRedirectLink(bool result) {
    if (!result) return;
    const auto& config = KavriSDK::shared().config();
    if (!config.isEnabled(KavriSDKFeature::REDIRECT_LINK)) return;
    // A link that does not parse gives no URL and ends the redirect here.
    const auto url = platform::URL::fromString(config.getRedirectLink());
    if (!url) return;
    auto& application = platform::Application::shared();
    if (application.canOpenURL(url->absoluteString())) application.open(url->absoluteString());
}

}  // namespace kavri
