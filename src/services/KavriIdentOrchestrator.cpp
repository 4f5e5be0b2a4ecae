#include "services/KavriIdentOrchestrator.hpp"

#include "basics/AppLog.hpp"
#include "basics/KavriCameraAccessHooks.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "kavri/KavriSDK.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "services/KavriIdentOrchestratorResources.hpp"
#include "services/KavriIdentSessionStartService.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/KavriSessionFlowHooks.hpp"
#include "services/KavriTelvane.hpp"
#include "services/ServiceStateActivationHandler.hpp"
#include "theme/KavriUIRouterProtocol.hpp"

namespace kavri {
namespace {

/// Where a capture controller turns when camera permission is missing or being asked for: the
/// current router's popup and the session's analytics.
class SessionCameraAccess final : public KavriCameraSettingsPresenter, public KavriAnalyticsEventRecorder {
public:
    void showCameraSettingPopup() override {
        if (auto router = KavriUIRouterProtocol::shared()) router->showCameraSettingPopup();
    }
    // Also called on the thread that carries the user's answer; the analytics glue takes any.
    void recordEvent(const std::string& event) override { KavriTelvane::shared().recordEvent(event); }
};

}  // namespace

KavriIdentOrchestrator& KavriIdentOrchestrator::shared() {
    static KavriIdentOrchestrator* instance = [] {
        auto* orchestrator = new KavriIdentOrchestrator();  // lives as long as the process
        orchestrator->installSessionFlowHooks();
        // Before any capture controller of this orchestrator can ask for the camera.
        installCameraAccessHooks();
        return orchestrator;
    }();
    return *instance;
}

KavriIdentOrchestrator::KavriIdentOrchestrator() : KavriIdentOrchestrator(Collaborators{}) {}

KavriIdentOrchestrator::KavriIdentOrchestrator(Collaborators collaborators)
    : featureKeyMap(customizationFeatureKeys()),
      broker_(collaborators.broker ? *collaborators.broker : KavriServiceBroker::shared()),
      config_(collaborators.config),
      textService_(collaborators.textService),
      theme_(collaborators.theme ? *collaborators.theme : KavriThemeTables::shared()),
      restTransport_(std::move(collaborators.restTransport)),
      RESTClient_(std::make_shared<KavriRESTClient>(restTransport_)),
      WSClient_(collaborators.channel ? std::move(collaborators.channel) : std::make_shared<KavriWebSocketClient>()),
      messageQueue_(std::make_shared<KavriPriorityMessageQueue>(&KavriNotificationCenter::shared())),
      services_(composeServices(broker_, WSClient_)) {
    // The handler ends the flow, and ending the flow stops the session-start service, whose
    // state change is still running (with its lock held) when the handler is told: so the work
    // runs on a later turn of the main queue.
    upgradeNeededHandler = std::make_shared<ServiceStateActivationHandler>(
        ServiceState::FAILURE, [this] { upgradeNeeded(); }, &platform::DispatchQueue::main());
    services_.sessionStartService->addObserver(upgradeNeededHandler);

    broker_.setWebSocketClient(WSClient_);
    broker_.setMessageQueue(messageQueue_);
}

void KavriIdentOrchestrator::installSessionFlowHooks() {
    KavriSessionFlowHooks::install({
        .showNoConnectionPopup =
            [] {
                if (auto router = KavriUIRouterProtocol::shared()) router->showNoConnectionPopup();
            },
        .showSessionTimeoutPopup =
            [] {
                if (auto router = KavriUIRouterProtocol::shared()) router->showSessionTimeoutPopup();
            },
        .finishProcess = [this] { finishProcess(); },
        .finalizeFinish = [this](bool result) { finalizeFinish(result); },
        .showFinishScreen = [this] { return config().getShowFinishScreen(); },
        .sessionTimeout = [this] { return config().getSessionTimeout(); },
    });
}

void KavriIdentOrchestrator::installCameraAccessHooks() {
    auto cameraAccess = std::make_shared<SessionCameraAccess>();
    KavriCameraAccessHooks::settingsPresenter() = cameraAccess;
    KavriCameraAccessHooks::analytics() = cameraAccess;
}

std::string KavriIdentOrchestrator::startFailureText() {
    return KavriTextService::shared().localizedText(KavriTextService::Keys::kavri_platform_start_wrongFormat);
}

void KavriIdentOrchestrator::logError(const std::string& line) const {
    AppLog::print(TAG, "ERROR: " + line);
}

std::string KavriIdentOrchestrator::serverText(KavriTextService::Keys key) const {
    return textService().text(key);
}

KavriSDKConfig& KavriIdentOrchestrator::config() const {
    return config_ ? *config_ : KavriSDK::shared().config();
}

KavriTextService& KavriIdentOrchestrator::textService() const {
    return textService_ ? *textService_ : KavriTextService::shared();
}

}  // namespace kavri
