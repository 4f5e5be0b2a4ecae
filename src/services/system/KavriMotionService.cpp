#include "services/system/KavriMotionService.hpp"

#include <algorithm>

namespace kavri {

void KavriMotionService::addListener(const std::shared_ptr<KavriMotionServiceListener>& listener) {
    if (!listener) return;
    lock_.syncronize([&] {
        if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
            listeners_.push_back(listener);
    });
}

void KavriMotionService::removeListener(const std::shared_ptr<KavriMotionServiceListener>& listener) {
    lock_.syncronize(
        [&] { listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end()); });
}

std::vector<std::shared_ptr<KavriMotionServiceListener>> KavriMotionService::listeners() const {
    std::vector<std::shared_ptr<KavriMotionServiceListener>> copy;
    lock_.syncronize([&] { copy = listeners_; });
    return copy;
}

}  // namespace kavri
