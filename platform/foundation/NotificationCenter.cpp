/*
 * Keeps a list of shared registrations under one mutex and delivers posts synchronously. A post
 * takes a snapshot of the matching registrations under the lock, then calls each selector without
 * holding it, so a selector may add or remove observers. Removal marks the shared registration,
 * and the snapshot checks that mark before each call.
 */
#include "platform/foundation/NotificationCenter.hpp"

#include <algorithm>

namespace kavri::platform {

NotificationCenter& NotificationCenter::defaultCenter() {
    // Allocated and never deleted, so it stays valid while other static objects are destroyed at
    // exit.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

void NotificationCenter::addObserver(const void* observer, Selector selector, const NotificationName& name,
                                     const std::shared_ptr<Object>& sender) {
    // Only the sender's address is kept, as an identity, so the registration does not keep the
    // sender alive. A null sender stores null, which post treats as matching any object.
    auto registration = std::make_shared<Registration>(Registration{observer, std::move(selector), name, sender.get()});
    std::lock_guard lock(mutex_);
    registrations_.push_back(std::move(registration));
}

void NotificationCenter::removeObserver(const void* observer) {
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [&](const std::shared_ptr<Registration>& registration) {
        if (registration->observer != observer) return false;
        registration->removed = true;
        return true;
    });
}

void NotificationCenter::removeObserver(const void* observer, const NotificationName& name) {
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [&](const std::shared_ptr<Registration>& registration) {
        if (registration->observer != observer || registration->name != name) return false;
        registration->removed = true;
        return true;
    });
}

void NotificationCenter::post(const NotificationName& name, const std::shared_ptr<Object>& object,
                              const UserInfo& userInfo) {
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& registration : registrations_) {
            if (registration->name == name &&
                (registration->sender == nullptr || registration->sender == object.get())) {
                matching.push_back(registration);
            }
        }
    }
    Notification notification{name, object, userInfo};
    for (const auto& registration : matching) {
        bool removed;
        {
            std::lock_guard lock(mutex_);
            removed = registration->removed;
        }
        if (!removed) registration->selector(notification);
    }
}

size_t NotificationCenter::registrationCount() const {
    std::lock_guard lock(mutex_);
    return registrations_.size();
}

}  // namespace kavri::platform
