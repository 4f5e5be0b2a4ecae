/*
 * While enabled, it watches the application's background and active notifications. On leaving, it
 * records a boot-time reading, drops the socket and stops the broker's services. On return, it
 * measures the time away in whole seconds and either asks the broker to reconnect or shows the
 * session-timeout popup. The flags `needHandleBackground` and `didEnterBackground` together make a
 * return count only after a handled departure.
 */
#include "services/system/KavriBackgroundService.hpp"

#include <chrono>

#include "basics/AppLog.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/Application.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/KavriSessionFlowHooks.hpp"

namespace kavri {

KavriBackgroundService::KavriBackgroundService(std::shared_ptr<KavriWebSocketClientProtocol> wsClient,
                                               KavriServiceBroker& broker)
    : wsClient(std::move(wsClient)), broker(broker) {}

KavriBackgroundService::~KavriBackgroundService() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void KavriBackgroundService::enable() {
    needHandleBackground = true;
    auto& center = platform::NotificationCenter::defaultCenter();
    // Dropping any earlier registration first is what keeps repeated enable() calls to a single
    // observer per notification.
    center.removeObserver(this);
    center.addObserver(
        this, [this](const platform::Notification&) { appDidEnterBackground(); },
        platform::Application::didEnterBackgroundNotification);
    center.addObserver(
        this, [this](const platform::Notification&) { appDidBecomeActive(); },
        platform::Application::didBecomeActiveNotification);
}

void KavriBackgroundService::disable() {
    needHandleBackground = false;
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void KavriBackgroundService::appDidEnterBackground() {
    AppLog::info(TAG, "App did enter background!");
    if (!needHandleBackground) return;
    startEnterBackgroundTime = platform::currentClock().sinceBoot();
    didEnterBackground = true;
    // Quietly: no loss is reported, so neither the popup nor a retry plan follows.
    if (wsClient) wsClient->disconnect();
    broker.stopAllServices();
}

void KavriBackgroundService::appDidBecomeActive() {
    AppLog::info(TAG, "App did become active!");
    // A return with no handled departure before it, as at the first activation, only clears the
    // flag.
    if (needHandleBackground && didEnterBackground && startEnterBackgroundTime) {
        const auto away = std::chrono::duration_cast<std::chrono::seconds>(platform::currentClock().sinceBoot() -
                                                                           *startEnterBackgroundTime)
                              .count();
        AppLog::info(TAG, "Background duration: " + std::to_string(away));
        const int64_t timeout = KavriSessionFlowHooks::sessionTimeout();
        // duration_cast truncates, so 299.9 s away counts as 299. With a timeout of 300, 120 s
        // away reconnects and 300 s shows the popup; a negative timeout shows the popup on every
        // handled return.
        if (timeout < 0 || away >= timeout) {
            KavriSessionFlowHooks::showSessionTimeoutPopup();
        } else {
            broker.reconnect();
        }
    }
    didEnterBackground = false;
}

}  // namespace kavri
