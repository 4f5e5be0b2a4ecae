/*
 * Keeps the motion listener list under `lock_`: additions skip null and already registered
 * objects, removals drop every matching entry, and readers get a copy they can walk without the
 * lock.
 */
#include "services/system/KavriMotionService.hpp"

#include <algorithm>

namespace kavri {

void KavriMotionService::addListener(const std::shared_ptr<KavriMotionServiceListener>& listener) {
    if (!listener) return;
    LockGuard guard(lock_);
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void KavriMotionService::removeListener(const std::shared_ptr<KavriMotionServiceListener>& listener) {
    LockGuard guard(lock_);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

std::vector<std::shared_ptr<KavriMotionServiceListener>> KavriMotionService::listeners() const {
    LockGuard guard(lock_);
    return listeners_;
}

}  // namespace kavri
