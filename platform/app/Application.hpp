#pragma once

#include <atomic>

#include "platform/foundation/NotificationCenter.hpp"

namespace kavri::platform {

/// The host application as the framework sees it: its life-cycle notifications, posted on the
/// default notification centre on the main thread, and the idle timer that locks the screen.
class Application {
public:
    static inline const NotificationName didEnterBackgroundNotification{"UIApplicationDidEnterBackgroundNotification"};
    static inline const NotificationName didBecomeActiveNotification{"UIApplicationDidBecomeActiveNotification"};
    static inline const NotificationName willTerminateNotification{"UIApplicationWillTerminateNotification"};

    static Application& shared();

    /// While true the screen does not lock during a session. Any thread.
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_.store(disabled); }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_.load(); }

private:
    Application() = default;
    std::atomic<bool> idleTimerDisabled_{false};
};

}  // namespace kavri::platform
