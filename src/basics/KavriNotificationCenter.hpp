#pragma once

#include <memory>

#include "platform/foundation/NotificationCenter.hpp"

namespace kavri {

/// The message-queue notifications; each raw string equals its name.
namespace Notifications {
inline const platform::NotificationName showNewMessageView{"showNewMessageView"};
inline const platform::NotificationName processMessageFinished{"processMessageFinished"};
inline const platform::NotificationName processNextMessage{"processNextMessage"};
inline const platform::NotificationName rejectAllNextMessages{"rejectAllNextMessages"};
inline const platform::NotificationName hideMessageView{"hideMessageView"};
}  // namespace Notifications

/// How the message queue and the overlays reach a notification centre.
class NotificationCenterProtocol {
public:
    using Selector = platform::NotificationCenter::Selector;
    virtual ~NotificationCenterProtocol() = default;
    virtual void post(const platform::NotificationName& name, const std::shared_ptr<platform::Object>& object) = 0;
    virtual void addObserver(const void* observer, Selector selector, const platform::NotificationName& name,
                             const std::shared_ptr<platform::Object>& object) = 0;
    virtual void removeObserver(const void* observer) = 0;
};

/// The process-wide notification centre of the framework, over the platform's default centre.
/// Delivery is synchronous on the posting thread.
class KavriNotificationCenter final : public NotificationCenterProtocol {
public:
    static KavriNotificationCenter& shared();

    platform::NotificationCenter& notificationCenter() const { return notificationCenter_; }

    void post(const platform::NotificationName& name, const std::shared_ptr<platform::Object>& object) override {
        notificationCenter_.post(name, object);
    }
    void addObserver(const void* observer, Selector selector, const platform::NotificationName& name,
                     const std::shared_ptr<platform::Object>& object) override {
        notificationCenter_.addObserver(observer, std::move(selector), name, object);
    }
    void removeObserver(const void* observer) override { notificationCenter_.removeObserver(observer); }

private:
    KavriNotificationCenter() : notificationCenter_(platform::NotificationCenter::defaultCenter()) {}
    platform::NotificationCenter& notificationCenter_;
};

inline KavriNotificationCenter& KavriNotificationCenter::shared() {
    // Never destroyed, like the platform's default centre under it: objects that live until the
    // process ends (an overlay held by a static) still remove their observations as they go.
    static auto* center = new KavriNotificationCenter();
    return *center;
}

}  // namespace kavri
