#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "services/ServiceStateObserver.hpp"

namespace kavri::test {

/// Records every service state an observer is told, from whichever thread tells it; a test
/// reads them back or waits, bounded, until a state has been told often enough.
class StateRecorder final : public ServiceStateObserver {
public:
    void update(const ServiceState& state) override {
        std::lock_guard guard(mutex_);
        states_.push_back(state);
        changed_.notify_all();
    }
    std::vector<ServiceState> states() const {
        std::lock_guard guard(mutex_);
        return states_;
    }
    int count(ServiceState state) const {
        std::lock_guard guard(mutex_);
        return static_cast<int>(std::count(states_.begin(), states_.end(), state));
    }
    /// True once `state` has been told `times` times in all, false after ten seconds.
    bool waitFor(ServiceState state, int times) {
        std::unique_lock guard(mutex_);
        return changed_.wait_for(guard, std::chrono::seconds(10),
                                 [&] { return std::count(states_.begin(), states_.end(), state) >= times; });
    }
    void clear() {
        std::lock_guard guard(mutex_);
        states_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ServiceState> states_;
};

}  // namespace kavri::test
