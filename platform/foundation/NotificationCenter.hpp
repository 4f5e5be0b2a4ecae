#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Object.hpp"

namespace kavri::platform {

using NotificationName = std::string;
using UserInfoValue = std::variant<std::monostate, bool, int64_t, double, std::string, std::shared_ptr<Object>>;
using UserInfo = std::map<std::string, UserInfoValue>;

struct Notification {
    NotificationName name;
    std::shared_ptr<Object> object;
    UserInfo userInfo;
};

/// Named notifications delivered synchronously on the posting thread, after the platform's
/// notification centre. Observers register an operation (the "selector") under an observer
/// identity, a name and an optional sender filter; removing an observer drops every
/// registration made under its identity.
class NotificationCenter {
public:
    using Selector = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    /// `observer` is an identity only; it is never dereferenced. A null `sender` matches any.
    void addObserver(const void* observer, Selector selector, const NotificationName& name,
                     const std::shared_ptr<Object>& sender = nullptr);
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const NotificationName& name);
    /// Calls every observer registered for `name` (with no sender filter, or with `object` as
    /// its filter), in registration order, before returning. An observer removed during the
    /// delivery is not called afterwards.
    void post(const NotificationName& name, const std::shared_ptr<Object>& object = nullptr,
              const UserInfo& userInfo = {});

    size_t registrationCount() const;

private:
    struct Registration {
        const void* observer;
        Selector selector;
        NotificationName name;
        const Object* sender;
        bool removed = false;
    };
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Registration>> registrations_;
};

}  // namespace kavri::platform
