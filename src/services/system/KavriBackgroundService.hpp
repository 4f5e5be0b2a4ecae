#pragma once

#include <memory>
#include <optional>
#include <string>

#include "networking/KavriWebSocketClientProtocol.hpp"
#include "platform/dispatch/Clock.hpp"

namespace kavri {

class KavriServiceBroker;

/// While switched on, closes the channel quietly and stops every step service when the
/// application enters the background, and on its return either resumes the session by
/// reconnecting or, after the session timeout or more, shows the session-timeout popup.
///
/// The time away is measured on the boot-time clock: it counts the time the system slept, so a
/// long sleep ends in the popup; and it is no wall clock, so a wall clock set back or forward
/// while away changes nothing. Threads: the platform posts both notifications on the main thread
/// and the orchestrator switches the handling on the main queue; nothing here needs a lock.
class KavriBackgroundService {
public:
    /// `broker` is the session's broker, the one whose services it stops and that it asks to
    /// reconnect; it must outlive this object.
    KavriBackgroundService(std::shared_ptr<KavriWebSocketClientProtocol> wsClient, KavriServiceBroker& broker);
    ~KavriBackgroundService();
    KavriBackgroundService(const KavriBackgroundService&) = delete;
    KavriBackgroundService& operator=(const KavriBackgroundService&) = delete;

    /// Starts handling: one registration per application notification, however often called.
    void enable();
    /// Stops handling and drops the registrations.
    void disable();

private:
    void appDidEnterBackground();
    void appDidBecomeActive();

    const std::shared_ptr<KavriWebSocketClientProtocol> wsClient;
    KavriServiceBroker& broker;
    const std::string TAG = "KavriBackgroundService";
    bool didEnterBackground = false;
    std::optional<platform::Duration> startEnterBackgroundTime;  // boot-time reading
    bool needHandleBackground = false;
};

}  // namespace kavri
